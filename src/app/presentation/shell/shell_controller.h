#pragma once

#include "presentation/shell/shell_view.h"

#include <QObject>
#include <QString>

namespace ostrel {

// The shell's own state: the current rail section (Messages each time a
// shell is created) and the layout its width calls for. The section's texts
// and icons are read from here so the views only draw them.
class ShellController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString section READ section NOTIFY sectionChanged)
    Q_PROPERTY(bool isMessages READ isMessages NOTIFY sectionChanged)
    Q_PROPERTY(bool comingSoon READ comingSoon NOTIFY sectionChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY sectionChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY sectionChanged)
    Q_PROPERTY(QString headerActionIcon READ headerActionIcon NOTIFY sectionChanged)
    Q_PROPERTY(QString headerActionName READ headerActionName NOTIFY sectionChanged)
    Q_PROPERTY(QString panelText READ panelText NOTIFY sectionChanged)
    Q_PROPERTY(QString landingTitle READ landingTitle NOTIFY sectionChanged)
    Q_PROPERTY(QString landingText READ landingText NOTIFY sectionChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool desktop READ desktop NOTIFY desktopChanged)

public:
    // The narrowest width that gets the desktop layout.
    static constexpr qreal kDesktopMinWidth = 600;

    explicit ShellController(QObject *parent = nullptr);

    static bool isDesktopWidth(qreal width) { return width >= kDesktopMinWidth; }

    ShellView view() const { return view_; }
    QString section() const { return item().key; }
    bool isMessages() const { return view_ == ShellView::Messages; }
    bool comingSoon() const { return item().comingSoon; }
    QString icon() const { return item().icon; }
    QString headerTitle() const { return item().headerTitle; }
    QString headerActionIcon() const { return item().headerActionIcon; }
    QString headerActionName() const { return item().headerActionName; }
    QString panelText() const { return item().panelText; }
    QString landingTitle() const { return item().landingTitle; }
    QString landingText() const { return item().landingText; }

    qreal width() const { return width_; }
    void setWidth(qreal width);
    bool desktop() const { return isDesktopWidth(width_); }

    void go(ShellView view);
    // Goes to the section named `key`; an unknown name changes nothing.
    Q_INVOKABLE void go(const QString &key);

Q_SIGNALS:
    void sectionChanged();
    void widthChanged();
    void desktopChanged();

private:
    const RailItem &item() const { return railItem(view_); }

    ShellView view_ = ShellView::Messages;
    qreal width_ = 0;
};

} // namespace ostrel
