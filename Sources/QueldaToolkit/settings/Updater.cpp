#include "Updater.h"

#include "BundleInfo.h"

namespace {

Updater::ControllerFactory& installedFactory()
{
    static Updater::ControllerFactory f;
    return f;
}

} // namespace

Updater& Updater::shared()
{
    static Updater* instance = new Updater(installedFactory());
    return *instance;
}

bool Updater::feedConfigured()
{
    const auto feed = BundleInfo::string(QString::fromLatin1(feedKey));
    return feed && !feed->isEmpty();
}

void Updater::setControllerFactory(ControllerFactory factory)
{
    installedFactory() = std::move(factory);
}

Updater::Updater(const ControllerFactory& factory, QObject* parent)
    : QObject(parent)
{
    if (!feedConfigured() || !factory)
        return;
    m_controller = factory();
    if (!m_controller)
        return;
    m_controller->start();
    // The framework reports on the main thread; the guard drops reports that
    // arrive after this updater is gone.
    QPointer<Updater> self(this);
    m_controller->onCanCheckChanged([self](bool value) {
        if (self)
            self->setCanCheck(value);
    });
    setCanCheck(m_controller->canCheckForUpdates());
}

Updater::~Updater() = default;

void Updater::checkForUpdates()
{
    if (m_controller)
        m_controller->checkForUpdates();
}

bool Updater::automaticallyChecks() const
{
    return m_controller && m_controller->automaticallyChecksForUpdates();
}

void Updater::setAutomaticallyChecks(bool on)
{
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(on);
    emit changed();
}

void Updater::setCanCheck(bool value)
{
    if (m_canCheck == value)
        return;
    m_canCheck = value;
    emit canCheckChanged(value);
    emit changed();
}
