#include "FileDialogs.h"

#include "DateText.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace FileDialogs {

namespace {

// The dialog's model with its date column written in the interface language.
class InterfaceDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int dateColumn = 3;
        if (role == Qt::DisplayRole && index.column() == dateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime when = files->lastModified(mapToSource(index));
                return when.isValid() ? DateText::locale().toString(when, QLocale::ShortFormat) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Every file dialog is polished once before it first shows; that is where its
// views get the model above, whether a page built the dialog or a static
// QFileDialog function did.
class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            // A dialog the desktop draws itself ignores the model.
            if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->proxyModel())
                dialog->setProxyModel(new InterfaceDates(dialog));
        }
        return false;
    }
};

} // namespace

void followInterfaceLanguage()
{
    static Watcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace FileDialogs
