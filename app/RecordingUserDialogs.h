#pragma once
// User dialogs that never block: boxes are recorded (and optionally written to a stream), file
// dialogs are answered from a queue of prepared answers.
#include "app/UserDialogs.h"

#include <deque>
#include <functional>
#include <map>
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
    struct Question {
        std::string text;
        std::string title;
        std::vector<std::string> buttons;
        int defaultButton = 0;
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
    // Records the question and answers it with the next queued answer (a button's caption), the
    // default button when none is left or the caption is none of its buttons.
    int ask(const std::string& text, const std::string& title,
            const std::vector<std::string>& buttons, int defaultButton) override;
    // Record the request and return the next queued answer, "" (cancelled) when none is left.
    std::string getOpenFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;
    std::string getSaveFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;

    void queueFileAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    void queueQuestionAnswer(std::string button) { m_questionAnswers.push_back(std::move(button)); }
    // Every question titled `title` is answered with `button`, takes no queued answer and is not
    // recorded: for a test about other questions than this one.
    void answerEvery(std::string title, std::string button) {
        m_standing[std::move(title)] = std::move(button);
    }
    // Called as each question is asked, while its box would be open.
    std::function<void(const Question&)> onQuestion;
    const std::vector<Question>& questions() const { return m_questions; }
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
    std::vector<Question> m_questions;
    std::deque<std::string> m_questionAnswers;
    std::map<std::string, std::string> m_standing; // answerEvery: button by title
};

} // namespace vk
