#pragma once
// Edit > Revert field, Revert all and Undo: the form's tracker takes back the change of the
// focused field, every change since the last read or load, or the last step. They are offered
// while there is something to take back and no read or write runs: while one runs, the values
// belong to it, as the disabled fields show. It enables the actions the window made; it owns
// none of them.

namespace vk {

class ChangeTracker;
class ExchangeCycle;
struct MainWindowControls;

class TakeBackActions {
public:
    // Everything given must outlive this.
    TakeBackActions(const MainWindowControls& ui, ChangeTracker& tracker,
                    const ExchangeCycle& cycle)
        : m_ui(ui), m_tracker(tracker), m_cycle(cycle) {}

    // `item` is the item whose control has the focus, -1 for none.
    void revertField(int item);
    void revertAll();
    void undo();
    // Enables each action that has something to take back, with the focus on `item`.
    void offer(int item);

private:
    const MainWindowControls& m_ui;
    ChangeTracker& m_tracker;
    const ExchangeCycle& m_cycle;
};

} // namespace vk
