#include "markspacing.h"

#include <QString>

#include <algorithm>

namespace {

using Line = QList<CtcDecoder::Character>;

bool isLetter(const Line &line, qsizetype i)
{
    const QString &text = line[i].text;
    return text.size() == 1 && text.front().isLetter() && text.front().script() == QChar::Script_Latin;
}

// A stop only ends a sentence after a word of three letters or more, before a capital or the
// pronoun's stroke read as an l ("experience.lt"): abbreviations ("e.g.", "U.S.A.") and names of
// files and sites stay whole.
bool endsSentence(const Line &line, qsizetype stop)
{
    qsizetype word = stop;
    while (word > 0 && isLetter(line, word - 1) && !line[word].spaceBefore)
        --word;
    if (stop - word < 3 || stop + 1 >= line.size())
        return false;
    const QChar next = line[stop + 1].text.front();
    const bool stroke = next == QLatin1Char('l') && stop + 2 < line.size()
                        && QStringLiteral("t'").contains(line[stop + 2].text.front());
    return next.isUpper() || stroke;
}

bool spaceBetweenWords(Line &line)
{
    bool spaced = false;
    for (qsizetype i = 2; i < line.size(); ++i) {
        const QString &mark = line[i - 1].text;
        if (line[i].spaceBefore || mark.size() != 1 || !isLetter(line, i) || !isLetter(line, i - 2))
            continue;
        // A colon before a capital ("You:I'd"); one glued before a small letter is more often a
        // speck of texture read in a word gap, which goes later.
        const bool colonBeforeCapital = mark == QLatin1String(":") && line[i].text.front().isUpper();
        if (!QStringLiteral("!?;,").contains(mark.front()) && !colonBeforeCapital
            && !(mark == QLatin1String(".") && endsSentence(line, i - 1)))
            continue;
        line[i].spaceBefore = true;
        spaced = true;
    }
    return spaced;
}

bool spaceBeforeBrackets(Line &line)
{
    bool spaced = false;
    for (qsizetype i = 2; i < line.size(); ++i) {
        if (line[i].text == QLatin1String("(") && !line[i].spaceBefore && isLetter(line, i - 2)
            && QStringLiteral(".!?,;:").contains(line[i - 1].text)) {
            line[i].spaceBefore = true;
            spaced = true;
        }
    }
    return spaced;
}

// An ellipsis set apart from the word before it is set apart from the next one too; one opening
// the line leads into its first word.
bool spaceAfterEllipses(Line &line)
{
    bool spaced = false;
    for (qsizetype i = 4; i < line.size(); ++i) {
        const bool ellipsis = std::all_of(line.cbegin() + i - 3, line.cbegin() + i,
                                          [](const CtcDecoder::Character &c) { return c.text == QLatin1String("."); });
        if (ellipsis && line[i - 3].spaceBefore && !line[i - 2].spaceBefore && !line[i - 1].spaceBefore
            && !line[i].spaceBefore && isLetter(line, i) && (i + 1 == line.size() || line[i + 1].text != QLatin1String("."))
            && line[i - 4].text != QLatin1String(".")) {
            line[i].spaceBefore = true;
            spaced = true;
        }
    }
    return spaced;
}

} // namespace

bool MarkSpacing::spaceAfterMarks(Line &line)
{
    // Each rule runs: none may stop the others.
    const bool afterMarks = spaceBetweenWords(line);
    const bool beforeBrackets = spaceBeforeBrackets(line);
    const bool afterEllipses = spaceAfterEllipses(line);
    return afterMarks || beforeBrackets || afterEllipses;
}
