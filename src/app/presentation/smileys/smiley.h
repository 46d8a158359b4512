#pragma once

#include "presentation/smileys/pixel_sprite.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace ostrel {

// A pixel-art face written in text as ":" + code + ":".
struct Smiley {
    QString code;
    std::vector<PixelSprite> frames;
    int frameMs = 0; // per frame; 0 for a still face
};

// Every smiley the client draws, in the order the picker shows them.
const std::vector<Smiley> &kSmileys();

// The smiley of a code, or null when the code is not in the table.
const Smiley *findSmiley(QStringView code);

// Whether the face cycles at all: a one-frame smiley never runs a timer.
bool smileyAnimates(const Smiley &smiley);

// Milliseconds a frame stays on screen; 300 when the table gives none.
int smileyFrameInterval(const Smiley &smiley);

} // namespace ostrel
