#include "platform/Updater.h"

#include <QMessageBox>
#include <QWidget>

StandinUpdater::~StandinUpdater() { delete message_.data(); }

QMessageBox* StandinUpdater::message() const { return message_.data(); }

void StandinUpdater::checkForUpdates(QObject* sender)
{
    if (!message_) {
        // Over the window that asked, when a window asked.
        auto* from = qobject_cast<QWidget*>(sender);
        message_ = new QMessageBox(QMessageBox::Information, QStringLiteral("Check for Updates"), kMessage,
                                   QMessageBox::Ok, from ? from->window() : nullptr);
        message_->setAttribute(Qt::WA_DeleteOnClose);
        message_->setWindowModality(Qt::NonModal);
    }
    message_->show();
    message_->raise();
    message_->activateWindow();
}
