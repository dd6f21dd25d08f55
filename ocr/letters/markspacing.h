#pragma once

#include "ocr/ppocr/ctcdecoder.h"

#include <QList>

// The spaces English always sets after a mark and the recogniser can lose beside the mark's own
// white.
namespace MarkSpacing {

// A space after a mark closing a sentence or a clause between two words of Latin letters
// ("Communicate!lt can't", "man;He", "OK,now", "You:I'd"), before a bracket opened after one
// ("tonight.(At") and after an ellipsis set apart from the word before it ("humble ...you're");
// whether one was added.
bool spaceAfterMarks(QList<CtcDecoder::Character> &line);

} // namespace MarkSpacing
