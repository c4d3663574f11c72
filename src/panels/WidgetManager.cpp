#include "panels/WidgetManager.h"

#include "panels/AbstractWidgetWindow.h"
#include "panels/WidgetWindow.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

WidgetManager& WidgetManager::shared() { return AppContext::current().shared<WidgetManager>(); }

WidgetManager::Switch::Switch(UserDefaults& defaults, const QString& key, bool fallback)
    : setting(defaults, key, fallback)
    , value(setting.value())
{}

WidgetManager::WidgetManager()
    : isEnabled_(AppContext::current().defaults(), kEnabledKey, false)
    , showArtwork_(AppContext::current().defaults(), kShowArtworkKey, true)
    , showTitle_(AppContext::current().defaults(), kShowTitleKey, true)
    , showArtist_(AppContext::current().defaults(), kShowArtistKey, true)
    , showProgress_(AppContext::current().defaults(), kShowProgressKey, true)
    , showTransport_(AppContext::current().defaults(), kShowTransportKey, true)
    , showLyric_(AppContext::current().defaults(), kShowLyricKey, false)
    , alwaysOnTop_(AppContext::current().defaults(), kAlwaysOnTopKey, true)
    , factory_([](NowPlayingService& service) -> std::unique_ptr<AbstractWidgetWindow> {
        return std::make_unique<WidgetWindow>(service);
    })
    , screenArea_(&WidgetManager::mainScreenVisibleFrame)
{}

WidgetManager::~WidgetManager() = default;

void WidgetManager::assign(Switch& target, bool value, void (WidgetManager::*changed)(bool))
{
    target.value = value;
    Q_EMIT(this->*changed)(value);
    target.setting.store(value);
}

void WidgetManager::setEnabled(bool value)
{
    assign(isEnabled_, value, &WidgetManager::isEnabledChanged);
    applyWindowVisibility();
}

void WidgetManager::setShowArtwork(bool value) { assign(showArtwork_, value, &WidgetManager::showArtworkChanged); }
void WidgetManager::setShowTitle(bool value) { assign(showTitle_, value, &WidgetManager::showTitleChanged); }
void WidgetManager::setShowArtist(bool value) { assign(showArtist_, value, &WidgetManager::showArtistChanged); }
void WidgetManager::setShowProgress(bool value) { assign(showProgress_, value, &WidgetManager::showProgressChanged); }
void WidgetManager::setShowTransport(bool value)
{
    assign(showTransport_, value, &WidgetManager::showTransportChanged);
}
void WidgetManager::setShowLyric(bool value) { assign(showLyric_, value, &WidgetManager::showLyricChanged); }

void WidgetManager::setAlwaysOnTop(bool value)
{
    assign(alwaysOnTop_, value, &WidgetManager::alwaysOnTopChanged);
    if (window_)
        window_->applyAlwaysOnTop(value);
}

void WidgetManager::setAllowWindowDrag(bool value)
{
    allowWindowDrag_ = value;
    Q_EMIT allowWindowDragChanged(value);
}

void WidgetManager::applyWindowVisibility()
{
    if (!isEnabled()) {
        if (window_)
            window_->close();
        window_.reset();
        return;
    }
    if (!window_) {
        NowPlayingService* service = service_;
        if (!service)
            return;
        window_ = factory_ ? factory_(*service) : nullptr;
        if (!window_)
            return;
    }
    window_->applyAlwaysOnTop(alwaysOnTop());
    window_->orderFront();
}

void WidgetManager::restoreIfNeeded()
{
    if (isEnabled())
        applyWindowVisibility();
}

void WidgetManager::resetPosition()
{
    StoredSetting<QVariantMap>(AppContext::current().defaults(), keyFrame).clear();
    if (!window_)
        return;
    const std::optional<QRectF> visible = screenArea_ ? screenArea_() : std::nullopt;
    if (!visible)
        return;
    window_->setFrameAnimated(defaultFrame(*visible));
}

void WidgetManager::disable() { setEnabled(false); }

void WidgetManager::setWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }

void WidgetManager::setMainScreenArea(ScreenArea area) { screenArea_ = std::move(area); }

QRectF WidgetManager::defaultFrame(const QRectF& visible)
{
    // In the saved-frame convention y grows upward: the top edge is y + height.
    return QRectF(visible.x() + visible.width() - 320, visible.y() + visible.height() - 180, kDefaultWidth,
                  kDefaultHeight);
}

std::optional<QRectF> WidgetManager::mainScreenVisibleFrame()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QWindow* focused = QGuiApplication::focusWindow();
    const QScreen* screen = focused && focused->screen() ? focused->screen() : primary;
    if (!screen || !primary)
        return std::nullopt;
    const QRect area = screen->availableGeometry();
    const QRect base = primary->geometry();
    // Flip into the convention whose origin is the primary screen's bottom left.
    const double bottom = double(base.y()) + base.height() - (double(area.y()) + area.height());
    return QRectF(area.x() - base.x(), bottom, area.width(), area.height());
}
