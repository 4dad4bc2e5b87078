#pragma once
// The status line at the bottom of the client area: the version label and the legend of the
// marks (a coloured shape with its caption per mark), on one line that follows the client
// area's height. It places and fills the controls the window made; it owns none of them.
#include "format/FormState.h"

#include <QString>

namespace vk {

struct MainWindowControls;

class StatusLine {
public:
    explicit StatusLine(const MainWindowControls& ui) : m_ui(ui) {}

    // What a mark means, as the tooltip of its legend entry says it; empty for Mark::None.
    static QString meaning(Mark mark);
    // The same for the changed mark, the violet triangle.
    static QString changedMeaning();

    // The legend captions take the width of their text ("Not confirmed" is wider than the
    // design's 67 pixels). The second shape keeps its design place unless the first caption
    // reaches it; then it and its caption move right, so each shape stays beside its caption.
    // The entries shown from the first mark of their kind follow, in this order: "Changed, not
    // written", "Differs from file".
    void sizeLegend();
    // Right edge of the legend, with a margin of 2 pixels.
    int right() const;
    // Puts the version text and the legend on one line at the bottom of the client area.
    void place();
    // The first legend entry shows the mark of the cycle, its tooltip what that mark means.
    // True when its caption changed, and with it the legend's width.
    bool showCycleMark(Mark mark, const QString& caption);
    // Shows the "Changed, not written" entry; true when it was hidden until now.
    bool showChangedEntry();
    // Shows the "Differs from file" entry; true when it was hidden until now.
    bool showDiffersEntry();

private:
    const MainWindowControls& m_ui;
};

} // namespace vk
