#pragma once
// Ties the fields of a screen to their captions, so that a screen reader announces each entry field
// and value label by the caption written before it ("户型编号：") and not by the frame around it.
class QWidget;

namespace qv {

// For every entry field (text box, combo box, date picker, text area) and every value label (a label
// that shows a value: empty when the screen is built) below `root`, the caption is the nearest label,
// option button or check box on its left on the same line, in the same parent; each caption names only
// the first field after it. A label caption becomes the field's buddy; an option-button caption
// becomes the field's accessible name. Links made before (a buddy, a name) are kept.
void linkFieldCaptions(QWidget* root);

}  // namespace qv
