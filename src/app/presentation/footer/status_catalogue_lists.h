#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace ostrel {

// The status catalogue as the popups and presence views draw it
// ("StatusCatalogue" in QML): rows of {id, title, picture} in catalogue
// order, pictures as paths below the asset root.
class StatusCatalogueLists : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList standardStatuses READ standardStatuses CONSTANT)
    Q_PROPERTY(QVariantList xStatusAssets READ xStatusAssets CONSTANT)
    Q_PROPERTY(QString birthdayBalloonPicture READ birthdayBalloonPicture CONSTANT)
public:
    using QObject::QObject;

    QVariantList standardStatuses() const;
    QVariantList xStatusAssets() const;
    QString birthdayBalloonPicture() const;

    // The catalogue id of the status the user is in: a stored id or show
    // value names its entry; none or an unknown one is "online", as the
    // footer shows it.
    Q_INVOKABLE QString currentStandardId(const QString &storedId) const;

    // Hover text of an X-status ("" = none for the texts).
    Q_INVOKABLE QString xStatusHoverText(const QString &catalogueTitle, bool birthday, const QString &title,
                                         const QString &description) const;
};

} // namespace ostrel
