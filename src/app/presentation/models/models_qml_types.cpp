/*
 * Makes three model classes known to QML under kCoreQmlUri as uncreatable types: views can name
 * them in typed properties, but instantiating one there fails with the shared reason text.
 */
#include "presentation/models/chat_view_model.h"
#include "presentation/models/conversation_list_model.h"
#include "presentation/models/message_list_model.h"
#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerModelsQmlTypes(QQmlEngine &) {
    const QString reason = QStringLiteral("given by App");
    qmlRegisterUncreatableType<ChatViewModel>(kCoreQmlUri, 1, 0, "ChatViewModel", reason);
    qmlRegisterUncreatableType<ConversationListModel>(kCoreQmlUri, 1, 0, "ConversationListModel", reason);
    qmlRegisterUncreatableType<MessageListModel>(kCoreQmlUri, 1, 0, "MessageListModel", reason);
}

} // namespace ostrel
