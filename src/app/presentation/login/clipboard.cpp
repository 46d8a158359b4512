/*
 * Goes straight to the application's clipboard on each call, so a QGuiApplication must exist
 * before either method is used.
 */
#include "presentation/login/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ostrel {

Clipboard::Clipboard(QObject *parent) : QObject(parent) {}

void Clipboard::setText(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
}

QString Clipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

} // namespace ostrel
