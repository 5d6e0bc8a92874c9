#pragma once

class QWidget;

namespace widgets {

// Once the layouts waiting to run have placed `target`, scrolls the scroll area that holds it so
// that its top stands in the upper half of the view; a target already there stays put. Nothing
// happens when no scroll area holds it.
void reveal_when_laid_out(QWidget* target);

}  // namespace widgets
