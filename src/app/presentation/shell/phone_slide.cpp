/*
 * Works out the slide's position during a drag, and what follows a release or a change of
 * conversation. The free functions hold the rules and depend only on their arguments; the class
 * forwards QML calls to them and adds the time since its creation. Neither keeps the slide: the
 * caller passes it in and stores the result.
 */
#include "presentation/shell/phone_slide.h"

#include <algorithm>

namespace ostrel {

namespace phone_slide {

double dragUpdate(double slide, double dx, double width) {
    if (width <= 0)
        return slide;
    // A rightward drag uncovers the panel, hence the minus: from 1.0, 90 pixels on a width of 360
    // give 0.75.
    return std::clamp(slide - dx / width, 0.0, 1.0);
}

bool closesOnDragEnd(double slide, double velocityX) {
    // Both limits are strict: 0.55 at exactly 700 stays open, while 0.9 at 800 closes.
    return slide < kCloseBelow || velocityX > kFlingSpeed;
}

Change onActiveChange(const QString &previous, const QString &next, qint64 msSinceCreation) {
    if (previous == next)
        return Change::None;
    if (next.isEmpty())
        return Change::JumpClosed;
    // One conversation replaces another, so there is nothing to slide in.
    if (!previous.isEmpty())
        return Change::JumpOpen;
    // At 499 ms it still jumps; from 500 ms on it animates.
    return msSinceCreation < kSkipOpenAnimMs ? Change::JumpOpen : Change::AnimateOpen;
}

double initialSlide(bool hasActive) {
    return hasActive ? 1.0 : 0.0;
}

bool canClose(bool hasActive, double slide) {
    return hasActive && slide > 0;
}

} // namespace phone_slide

PhoneSlide::PhoneSlide(QObject *parent) : QObject(parent) {
    // Must run before activeChange(), which reads the elapsed time.
    sinceCreation_.start();
}

double PhoneSlide::dragUpdate(double slide, double dx, double width) const {
    return phone_slide::dragUpdate(slide, dx, width);
}

bool PhoneSlide::closesOnDragEnd(double slide, double velocityX) const {
    return phone_slide::closesOnDragEnd(slide, velocityX);
}

QString PhoneSlide::activeChange(const QString &previous, const QString &next) const {
    switch (phone_slide::onActiveChange(previous, next, sinceCreation_.elapsed())) {
    case phone_slide::Change::AnimateOpen:
        return QStringLiteral("animate");
    case phone_slide::Change::JumpOpen:
        return QStringLiteral("open");
    case phone_slide::Change::JumpClosed:
        return QStringLiteral("closed");
    case phone_slide::Change::None:
        break;
    }
    return {};
}

double PhoneSlide::initialSlide(bool hasActive) const {
    return phone_slide::initialSlide(hasActive);
}

bool PhoneSlide::canClose(bool hasActive, double slide) const {
    return phone_slide::canClose(hasActive, slide);
}

} // namespace ostrel
