#pragma once
// The window's options kept in the ini file of the configuration folder: the answer-driven
// exchange ("FastExchange = 1" in the section "[Exchange]"; anything else is off).
#include "params/ConfigPaths.h"
#include "params/ParamStore.h"

namespace vk {

class UserDialogs;

class WindowOptions {
public:
    // The options at their defaults (fast exchange off); nothing is read yet.
    explicit WindowOptions(const ConfigPaths& paths);

    // Takes the options the ini file holds; creates the file when there is none. Throws
    // IoError as ParamStore::LOAD_PARAM does; the options read so far stay.
    void load();

    bool fastExchange() const;
    // Sets the option and saves the ini file. Throws IoError when the file cannot be written;
    // the option holds all the same, until the program ends.
    void setFastExchange(bool on);
    // The same, with a file that cannot be written said in the standard error box of `dialogs`.
    void setFastExchange(bool on, UserDialogs& dialogs);

private:
    ParamStore m_store;
};

} // namespace vk
