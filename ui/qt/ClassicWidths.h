// Faces narrowed to the widths of the sans serif that classic desktop windows were drawn with.
#pragma once

#include <QFont>

// Windows are laid out for the classic desktop's "MS Sans Serif", a narrow face that Linux
// desktops lack: most of their sans-serif faces would run captions past their bounds. A face
// wider than it at the same character height is narrowed (its stretch lowered) until the
// printable ASCII characters take no more room than there; a narrower face stays as it is.
// The font must have its pixel size set.
void FitToClassicWidths(QFont& font);
