/*
 * Keeps the single FastExchange option in a ParamStore, stored as "1" or "0" under the Exchange
 * section with "0" as its default.
 */
#include "app/WindowOptions.h"

#include "app/UserDialogs.h"

#include <exception>

namespace vk {
namespace {

constexpr const char* kFastExchangeParam = "FastExchange";
constexpr const char* kExchangeSection = "Exchange";

} // namespace

WindowOptions::WindowOptions(const ConfigPaths& paths)
    : m_store(paths,
              param_list_t{{kFastExchangeParam, "0", "", kExchangeSection, INT_T, false, ""}}) {}

void WindowOptions::load() {
    m_store.LOAD_PARAM();
}

bool WindowOptions::fastExchange() const {
    return m_store.value(kFastExchangeParam) == "1";
}

void WindowOptions::setFastExchange(bool on) {
    m_store.setValue(kFastExchangeParam, on ? "1" : "0");
    // The value is set before the save, so it holds in memory even when the save throws.
    m_store.SAVE_PARAM();
}

void WindowOptions::setFastExchange(bool on, UserDialogs& dialogs) {
    // Only std::exception is caught; its text goes to the standard error box, and the option stays
    // set.
    try {
        setFastExchange(on);
    } catch (const std::exception& error) {
        dialogs.showError(error.what());
    }
}

} // namespace vk
