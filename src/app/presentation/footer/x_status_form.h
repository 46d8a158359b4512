#pragma once

#include "presentation/footer/x_status_draft.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace ostrel {

// The X-status popup's form for QML: an XStatusDraft the popup edits while it
// is open. Texts use "" for none, as the view model's invokables do.
class XStatusForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString assetId READ assetId NOTIFY changed)
    Q_PROPERTY(QString assetTitle READ assetTitle NOTIFY changed)
    // The asset's picture, or the birthday balloon while no asset is selected.
    Q_PROPERTY(QString previewPicture READ previewPicture NOTIFY changed)
    Q_PROPERTY(bool titleEnabled READ titleEnabled NOTIFY changed)
    Q_PROPERTY(bool birthday READ birthday WRITE setBirthday NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
public:
    using QObject::QObject;

    QString assetId() const;
    QString assetTitle() const;
    QString previewPicture() const;
    bool titleEnabled() const;
    bool birthday() const;
    void setBirthday(bool birthday);
    QString title() const;
    void setTitle(const QString &title);
    QString description() const;
    void setDescription(const QString &description);

    const XStatusDraft &draft() const { return draft_; }

    // Starts over from the stored X-status.
    Q_INVOKABLE void load(const QString &xstatusId, const QString &title, bool birthday, const QString &description);
    // "" is "Без иконки".
    Q_INVOKABLE void selectAsset(const QString &assetId);
    Q_INVOKABLE void toggleBirthday();
    // {assetId, title, birthday, description} for App.chat.commitXStatus.
    Q_INVOKABLE QVariantMap choice() const;

Q_SIGNALS:
    void changed();

private:
    void replace(XStatusDraft draft);

    XStatusDraft draft_;
};

} // namespace ostrel
