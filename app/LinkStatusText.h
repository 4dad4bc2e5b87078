#pragma once
// What the status line says when the link to the board fails or goes: why, what a cycle that
// it ended did and did not do, and that the form keeps its values.
#include "device/ConnectionState.h"
#include "device/ExchangeSession.h"

#include <string>

namespace vk {

// The text for the status line of a link that went after it came up (`cameUp`), or that could
// not be made. `reason` is the link's own (empty: the peer closed it, or the USB board went
// away); `ended` is the cycle the loss ended, if any.
std::string linkLostText(ConnectionState::Link kind, const std::string& reason, bool cameUp,
                         const ExchangeResult* ended);

// The text for the status line when connect chose another format file for the board.
std::string formatChosenText(const std::string& file);

} // namespace vk
