#include "vexal/database/database_thread.h"

namespace vexal {

DatabaseThread::DatabaseThread() : worker_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("vexal-database"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

DatabaseThread::~DatabaseThread() {
    // Queued jobs still run (a pending deletion is not lost); their outcomes,
    // posted to home_, are discarded with it.
    QMetaObject::invokeMethod(worker_.get(), [thread = &thread_] { thread->quit(); }, Qt::QueuedConnection);
    thread_.wait();
    worker_.reset();
    connection_.reset();
}

} // namespace vexal
