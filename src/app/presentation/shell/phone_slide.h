#pragma once

#include <QObject>
#include <QElapsedTimer>
#include <QString>

namespace ostrel {

// Decisions of the phone layout's conversation stack, where the open
// conversation slides in over the panel. The slide is 0 when the panel alone
// shows and 1 when the conversation covers it.
namespace phone_slide {

inline constexpr int kDurationMs = 280;
// Below this the edge drag closes the conversation...
inline constexpr double kCloseBelow = 0.55;
// ...and so does a rightward fling faster than this, in pixels a second.
inline constexpr double kFlingSpeed = 700;
// A conversation opened this soon after the stack appeared (the state the
// window was restored to) shows at once instead of sliding in.
inline constexpr qint64 kSkipOpenAnimMs = 500;

// What the slide does when the active conversation changes.
enum class Change { None, AnimateOpen, JumpOpen, JumpClosed };

// The slide after a horizontal drag of `dx` pixels on a stack `width` wide.
double dragUpdate(double slide, double dx, double width);
// Whether a drag that ends at `slide` with horizontal speed `velocityX`
// (pixels a second, positive rightward) closes the conversation.
bool closesOnDragEnd(double slide, double velocityX);
Change onActiveChange(const QString &previous, const QString &next, qint64 msSinceCreation);
// The slide a new stack starts at.
double initialSlide(bool hasActive);
// Whether the animated close applies: a conversation shows and is not
// already slid away.
bool canClose(bool hasActive, double slide);

} // namespace phone_slide

// The decisions above for the phone stack's view, which keeps the slide and
// runs the animation. It counts from its own creation for the open rule.
class PhoneSlide : public QObject {
    Q_OBJECT
    Q_PROPERTY(int duration READ duration CONSTANT)

public:
    explicit PhoneSlide(QObject *parent = nullptr);

    int duration() const { return phone_slide::kDurationMs; }

    Q_INVOKABLE double dragUpdate(double slide, double dx, double width) const;
    Q_INVOKABLE bool closesOnDragEnd(double slide, double velocityX) const;
    // "animate", "open", "closed" or "" (nothing to do).
    Q_INVOKABLE QString activeChange(const QString &previous, const QString &next) const;
    Q_INVOKABLE double initialSlide(bool hasActive) const;
    Q_INVOKABLE bool canClose(bool hasActive, double slide) const;

private:
    QElapsedTimer sinceCreation_;
};

} // namespace ostrel
