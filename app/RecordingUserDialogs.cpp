/*
 * Answers the dialogs without a user. Each box and question is stored in order, echoed as "title:
 * text" when m_echo is set, and then passed to onMessage or onQuestion. File dialogs and questions
 * take their answers from deques filled beforehand. A question whose title was given to
 * answerEvery is answered first and leaves no record.
 */
#include "app/RecordingUserDialogs.h"

#include <cstddef>

namespace vk {

void RecordingUserDialogs::showMessage(const std::string& text, const std::string& title) {
    // The message is stored before the echo and the callback, so onMessage receives the same
    // object that messages().back() returns.
    m_messages.push_back({text, title});
    if (m_echo)
        *m_echo << title << ": " << text << std::endl;
    if (onMessage)
        onMessage(m_messages.back());
}

int RecordingUserDialogs::ask(const std::string& text, const std::string& title,
                              const std::vector<std::string>& buttons, int defaultButton) {
    // With a standing answer, nothing is recorded or echoed, onQuestion is not called and no
    // queued answer is used. A caption that matches none of the buttons returns defaultButton.
    if (const auto standing = m_standing.find(title); standing != m_standing.end()) {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == standing->second)
                return static_cast<int>(i);
        return defaultButton;
    }
    m_questions.push_back({text, title, buttons, defaultButton});
    if (m_echo)
        *m_echo << title << ": " << text << std::endl;
    if (onQuestion)
        onQuestion(m_questions.back());
    int chosen = defaultButton;
    // Each recorded question uses up one queued answer, even when no button matches it: with the
    // queue {"Yes"} and the buttons {"Save", "Cancel"}, the default is returned and "Yes" is
    // dropped. If two buttons share the caption, the later index wins, because the loop does not
    // stop at the first match.
    if (!m_questionAnswers.empty()) {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == m_questionAnswers.front())
                chosen = static_cast<int>(i);
        m_questionAnswers.pop_front();
    }
    return chosen;
}

std::string RecordingUserDialogs::getOpenFileName(const std::string& title,
                                                  const std::string& folder,
                                                  const std::string& filter) {
    return answer({FileRequest::Kind::Open, title, folder, filter});
}

std::string RecordingUserDialogs::getSaveFileName(const std::string& title,
                                                  const std::string& folder,
                                                  const std::string& filter) {
    return answer({FileRequest::Kind::Save, title, folder, filter});
}

// Keeps m_standing, onMessage and onQuestion; only the records and the two queues are emptied.
void RecordingUserDialogs::clear() {
    m_messages.clear();
    m_requests.clear();
    m_answers.clear();
    m_questions.clear();
    m_questionAnswers.clear();
}

// The request is recorded even when no answer is queued; the "" returned then reads as a cancelled
// dialog.
std::string RecordingUserDialogs::answer(FileRequest request) {
    m_requests.push_back(std::move(request));
    if (m_answers.empty())
        return {};
    std::string path = std::move(m_answers.front());
    m_answers.pop_front();
    return path;
}

} // namespace vk
