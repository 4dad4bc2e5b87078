#pragma once
// User dialogs that never block: boxes are recorded (and optionally written to a stream), file
// dialogs and questions are answered from queues of prepared answers.
#include "app/UserDialogs.h"

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vk {

class RecordingUserDialogs : public UserDialogs {
public:
    struct Message {
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };
    struct FileRequest {
        enum class Kind { Open, Save };
        Kind kind = Kind::Open;
        std::string title;
        std::string folder;
        std::string filter;
    };

    // echo, when given, receives one line "title: text" per box.
    explicit RecordingUserDialogs(std::ostream* echo = nullptr) : m_echo(echo) {}

    void showMessage(const std::string& text, const std::string& title) override;
    // Record the request and return the next queued answer, "" (cancelled) when none is left.
    std::string getOpenFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;
    std::string getSaveFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;

    // Record the question and return the next queued answer, false (No) when none is left.
    bool askYesNo(const std::string& text, const std::string& title) override;

    void queueFileAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    void queueQuestionAnswer(bool yes) { m_questionAnswers.push_back(yes); }
    // The question boxes, apart from the message boxes.
    const std::vector<Message>& questions() const { return m_questions; }
    // Called as each box is shown, while the box would be open.
    std::function<void(const Message&)> onMessage;
    const std::vector<Message>& messages() const { return m_messages; }
    const std::vector<FileRequest>& fileRequests() const { return m_requests; }
    void clear();

private:
    std::string answer(FileRequest request);

    std::ostream* m_echo = nullptr;
    std::vector<Message> m_messages;
    std::vector<FileRequest> m_requests;
    std::deque<std::string> m_answers;
    std::vector<Message> m_questions;
    std::deque<bool> m_questionAnswers;
};

} // namespace vk
