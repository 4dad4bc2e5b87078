#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary folder (initdb), started
// on a Unix socket in that folder alone (no TCP port), stopped and removed at the end. Run as
// root, the server runs as the "postgres" user, which gets the folder. When it cannot be started
// (no PostgreSQL installed, no such user, a POSIX system missing) `problem()` says why, for
// GTEST_SKIP.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace vk::test {

class PostgresServer {
public:
    PostgresServer() {
#ifdef _WIN32
        m_problem = "the test's PostgreSQL server is started on POSIX systems alone";
#else
        for (const char* version : {"17", "16", "15", "14", "13"}) {
            const std::string bin = std::string("/usr/lib/postgresql/") + version + "/bin/";
            if (std::filesystem::exists(bin + "initdb") &&
                std::filesystem::exists(bin + "pg_ctl")) {
                m_bin = bin;
                break;
            }
        }
        if (m_bin.empty()) {
            m_problem = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb)";
            return;
        }
        std::random_device random;
        m_dir = "/tmp/vk-pg-" + std::to_string(random() % 1000000000u);
        std::filesystem::create_directories(m_dir);
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                m_problem = "run as root, and no \"postgres\" user to run the server as";
                return;
            }
            if (::chown(m_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
                m_problem = "the server's folder cannot be given to the \"postgres\" user";
                return;
            }
            m_as = "runuser -u postgres -- ";
        }
        if (!run(m_as + m_bin + "initdb -D " + m_dir +
                 "/data -A trust -U velmarko --no-sync "
                 ">" +
                 m_dir + "/initdb.log 2>&1")) {
            m_problem = "initdb failed (see " + m_dir + "/initdb.log)";
            return;
        }
        if (!start()) {
            m_problem = "the server did not start (see " + m_dir + "/server.log)";
            return;
        }
#endif
    }
    ~PostgresServer() {
        if (m_dir.empty())
            return;
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Why the server cannot be used; empty when it runs.
    const std::string& problem() const {
        return m_problem;
    }

    // Makes a fresh database of that name (letters, digits and '_') and gives its URI.
    std::string database(const std::string& name) {
        run(m_as + m_bin + "psql -q -h " + m_dir + " -U velmarko -d postgres -c 'CREATE DATABASE " +
            name + "' >/dev/null 2>&1");
        return uri(name);
    }
    std::string uri(const std::string& name) const {
        return "postgresql:///" + name + "?host=" + m_dir + "&user=velmarko";
    }

    // Stops the server at once, as a crash or a pulled cable would leave the stations.
    void stop() {
        if (m_running)
            run(m_as + m_bin + "pg_ctl -D " + m_dir + "/data -m immediate -w stop >/dev/null 2>&1");
        m_running = false;
    }
    bool start() {
        m_running = run(m_as + m_bin + "pg_ctl -D " + m_dir + "/data -l " + m_dir +
                        "/server.log -w -o \"-k " + m_dir +
                        " -c listen_addresses='' -c fsync=off\" start >/dev/null 2>&1");
        return m_running;
    }

private:
    static bool run(const std::string& command) {
        return std::system(command.c_str()) == 0;
    }

    std::string m_bin;
    std::string m_dir;
    std::string m_as; // the prefix that runs a command as the server's user
    std::string m_problem;
    bool m_running = false;
};

} // namespace vk::test
