/*
 * Holds the table of pixel-art smileys and answers questions about its entries. The frame
 * functions fill in a shared face outline, buildTable groups the resulting sprites into
 * animations, and kSmileys keeps the one copy that findSmiley searches.
 */
#include "presentation/smileys/smiley.h"

namespace ostrel {

namespace {

// Rows 3-7 and 9 of a face; rows 1, 2, 8 and 10 are the same in every one.
PixelSprite face(const char *row3, const char *row4, const char *row5, const char *row6, const char *row7,
                 const char *row9, const SpritePalette &override = {}) {
    // Each row needs ten letters to fill the default grid of PixelSprite, and the arguments must
    // be slotted in so that the list runs from top to bottom.
    return sm({QStringLiteral("..aaaa...."), QStringLiteral(".ayyyyya.."), QLatin1String(row3), QLatin1String(row4),
               QLatin1String(row5), QLatin1String(row6), QLatin1String(row7), QStringLiteral(".ayyyyyya."),
               QLatin1String(row9), QStringLiteral("...aaa....")},
              override);
}

// The nine faces the table is made of.
PixelSprite frameA(const SpritePalette &p = {}) {
    return face("ayywyywya.", "ayyyyyyya.", "aywyaywya.", "ayyyyyyya.", ".ayywyya..", "..ayyya...", p);
}
PixelSprite frameB(const SpritePalette &p = {}) {
    // Equals frameA except for a plain fifth row, so alternating the two makes that row's marks
    // blink.
    return face("ayywyywya.", "ayyyyyyya.", "ayyyyyyya.", "ayyyyyyya.", ".ayywyya..", "..ayyya...", p);
}
PixelSprite frameC(const SpritePalette &p = {}) {
    return face("ayywwyyya.", "ayyyyyyya.", "ayywwyyya.", "ayyyyyyya.", ".ayywwya..", "..aywya...", p);
}
PixelSprite frameD(const SpritePalette &p = {}) {
    return face("ayyyyyyya.", "ayyyyyyya.", "ayywwyyya.", "ayyyyyyya.", ".ayywwya..", "..aywya...", p);
}
PixelSprite frameE(const SpritePalette &p = {}) {
    return face("ayywyywya.", "ayyyyyyya.", "ayyyyyyya.", "ayyyyyyya.", ".ayywwya..", "..ayyya...", p);
}
PixelSprite frameF(const SpritePalette &p = {}) {
    return face("ayyyyyyya.", "ayyyyyyya.", "ayyyyyyya.", "ayyyyyyya.", ".ayywwya..", "..ayyya...", p);
}
PixelSprite frameG(const SpritePalette &p = {}) {
    return face("ayywwyyya.", "ayyyyyyya.", "ayywwyyya.", "ayyyyyyya.", ".ayywwya..", "..ayyya...", p);
}
PixelSprite frameH(const SpritePalette &p = {}) {
    return face("ayyyyyyya.", "ayywwyyya.", "ayyyyyyya.", "ayyyyyyya.", ".ayywwya..", "..ayyya...", p);
}
PixelSprite frameI(const SpritePalette &p = {}) {
    // Repeats frameH with the white pair two rows lower, so the pair jumps up and down when they
    // alternate.
    return face("ayyyyyyya.", "ayyyyyyya.", "ayyyyyyya.", "ayywwyyya.", ".ayywwya..", "..ayyya...", p);
}

std::vector<Smiley> buildTable() {
    // An override recolours every cell with that letter, so in frameG the pair in row 7 turns red
    // along with those in rows 3 and 5.
    const SpritePalette redEyes{{QLatin1Char('w'), QStringLiteral("#ff5252")}};
    // Here "w" takes the dark colour that "a" has in the base palette, and "a" becomes green; "y"
    // keeps its base yellow.
    const SpritePalette shades{{QLatin1Char('w'), QStringLiteral("#2b2b2b")},
                               {QLatin1Char('a'), QStringLiteral("#a3e635")}};
    // Codes must be unique, as findSmiley returns the first match, and must keep to a-z, digits
    // and hyphens, or the token pattern cannot match them. The last number is the time per frame:
    // "laugh" shows two frames of 240 ms, a 480 ms cycle.
    return {
        {QStringLiteral("smile"), {frameA(), frameB(), frameA(), frameB()}, 300},
        {QStringLiteral("laugh"), {frameC(), frameD()}, 240},
        {QStringLiteral("wink"), {frameE(), frameF()}, 320},
        {QStringLiteral("heart"), {frameG(redEyes), frameA()}, 420},
        {QStringLiteral("cool"), {frameH(shades), frameI(shades)}, 300},
        {QStringLiteral("smile-static"), {frameB()}, 0},
    };
}

} // namespace

const std::vector<Smiley> &kSmileys() {
    static const std::vector<Smiley> table = buildTable();
    return table;
}

const Smiley *findSmiley(QStringView code) {
    for (const Smiley &smiley : kSmileys()) {
        if (smiley.code == code)
            return &smiley;
    }
    return nullptr;
}

bool smileyAnimates(const Smiley &smiley) {
    return smiley.frames.size() > 1;
}

int smileyFrameInterval(const Smiley &smiley) {
    // A still face such as "smile-static" stores 0 and so reports 300, which keeps the result
    // positive.
    return smiley.frameMs > 0 ? smiley.frameMs : 300;
}

} // namespace ostrel
