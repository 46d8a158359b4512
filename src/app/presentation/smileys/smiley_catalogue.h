#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace ostrel {

// The smiley table as the views read it ("Smileys" in QML).
class SmileyCatalogue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
public:
    using QObject::QObject;

    // Every code, in picker order.
    QStringList codes() const;

    // 0 for an unknown code.
    Q_INVOKABLE int frameCount(const QString &code) const;
    // Milliseconds a frame stays on screen (300 when the table gives none).
    Q_INVOKABLE int frameInterval(const QString &code) const;
    // Whether the smiley cycles frames; false for still and unknown codes.
    Q_INVOKABLE bool animates(const QString &code) const;
    // The runs of a message text: [{smiley: bool, text: string}], where
    // text is the code of a smiley run.
    Q_INVOKABLE QVariantList runs(const QString &text) const;
};

} // namespace ostrel
