#pragma once
// "View" > "Wire view": a panel beside the form showing, for the item last focused, where it
// sits in its block and the block's eight bytes as the form holds them, as last read and as
// last written, with the item's bytes picked out, and the block's last log lines.
#include "exchange/WireView.h"

#include <QFrame>

#include <optional>

class QLabel;

namespace vk {

class BlockTraffic;
class FormState;

class WirePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    // `form` and `traffic` must outlive the panel.
    WirePanel(FormState& form, const BlockTraffic& traffic, QWidget* parent);

    // The item to show; none clears the panel.
    void showItem(std::optional<std::size_t> item);
    std::optional<std::size_t> item() const { return m_item; }
    // Shows the item again from the form and the traffic as they are now.
    void refresh();
    // refresh() once the current event is handled; many changes in a row (a read, a clear)
    // cost one refresh. Nothing while the panel is hidden: showing it refreshes.
    void scheduleRefresh();
    // The content as plain text (the item's bytes in brackets).
    QString plainText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormState& m_form;
    const BlockTraffic& m_traffic;
    std::optional<std::size_t> m_item;
    std::optional<WireView> m_view;
    QLabel* m_content = nullptr;
    bool m_refreshPending = false;
};

} // namespace vk
