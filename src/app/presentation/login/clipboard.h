#pragma once

#include <QObject>
#include <QString>

namespace ostrel {

// The system clipboard for the views, plain text only.
class Clipboard : public QObject {
    Q_OBJECT

public:
    explicit Clipboard(QObject *parent = nullptr);

    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE QString text() const;
};

} // namespace ostrel
