#pragma once

#include "nowplaying/NowPlayingService.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AbstractWidgetWindow;

// The one owner of the floating widget: its persisted switches (shown, which
// elements, always on top), the single widget window while it is shown, and
// its restoring at launch. GUI thread only.
//
// The window is made through a factory (see AbstractWidgetWindow.h) from the
// service; without a service, or while the factory makes none, enabling shows
// nothing and the widget waits, still enabled, for the next restoreIfNeeded()
// or assignment of true.
class WidgetManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kEnabledKey = QStringLiteral("orvella.widget.enabled");
    static inline const QString kShowArtworkKey = QStringLiteral("orvella.widget.showArtwork");
    static inline const QString kShowTitleKey = QStringLiteral("orvella.widget.showTitle");
    static inline const QString kShowArtistKey = QStringLiteral("orvella.widget.showArtist");
    static inline const QString kShowProgressKey = QStringLiteral("orvella.widget.showProgress");
    static inline const QString kShowTransportKey = QStringLiteral("orvella.widget.showTransport");
    static inline const QString kShowLyricKey = QStringLiteral("orvella.widget.showLyric");
    static inline const QString kAlwaysOnTopKey = QStringLiteral("orvella.widget.alwaysOnTop");
    // The widget window's saved frame: the window writes and reads it, the
    // manager only removes it.
    static inline const QString keyFrame = QStringLiteral("orvella.widget.frame");

    static constexpr double kDefaultWidth = 300;
    static constexpr double kDefaultHeight = 140;

    using WindowFactory = std::function<std::unique_ptr<AbstractWidgetWindow>(NowPlayingService& service)>;
    // The main screen's visible area in the saved-frame convention, or none
    // when there is no screen.
    using ScreenArea = std::function<std::optional<QRectF>()>;

    static WidgetManager& shared();
    // Reads the eight switches (anything but a stored Boolean is the
    // default); writes nothing and shows nothing.
    WidgetManager();
    ~WidgetManager() override;

    // Held weakly; setting it shows nothing by itself.
    NowPlayingService* service() const { return service_; }
    void setService(NowPlayingService* service) { service_ = service; }

    bool isEnabled() const { return isEnabled_.value; }
    bool showArtwork() const { return showArtwork_.value; }
    bool showTitle() const { return showTitle_.value; }
    bool showArtist() const { return showArtist_.value; }
    bool showProgress() const { return showProgress_.value; }
    bool showTransport() const { return showTransport_.value; }
    bool showLyric() const { return showLyric_.value; }
    bool alwaysOnTop() const { return alwaysOnTop_.value; }
    // Not persisted: whether dragging the widget's background moves it.
    bool allowWindowDrag() const { return allowWindowDrag_; }

    // Every assignment announces and stores (an unchanged value is not
    // rewritten). `isEnabled` then shows or closes the window; `alwaysOnTop`
    // sets the level of a shown window.
    void setEnabled(bool value);
    void setShowArtwork(bool value);
    void setShowTitle(bool value);
    void setShowArtist(bool value);
    void setShowProgress(bool value);
    void setShowTransport(bool value);
    void setShowLyric(bool value);
    void setAlwaysOnTop(bool value);
    void setAllowWindowDrag(bool value);

    // Shows the widget if it is enabled.
    void restoreIfNeeded();
    // Forgets the saved frame and moves a shown widget to the default place.
    void resetPosition();
    // The same as assigning false to `isEnabled`.
    void disable();

    // The window while the widget is shown.
    AbstractWidgetWindow* window() const { return window_.get(); }

    void setWindowFactory(WindowFactory factory);
    void setMainScreenArea(ScreenArea area);

    // 20 points in from the right and 40 below the top of `visible`, at the
    // default size.
    static QRectF defaultFrame(const QRectF& visible);
    // The visible area of the screen that holds the focused window, else of
    // the primary screen.
    static std::optional<QRectF> mainScreenVisibleFrame();

Q_SIGNALS:
    void isEnabledChanged(bool value);
    void showArtworkChanged(bool value);
    void showTitleChanged(bool value);
    void showArtistChanged(bool value);
    void showProgressChanged(bool value);
    void showTransportChanged(bool value);
    void showLyricChanged(bool value);
    void alwaysOnTopChanged(bool value);
    void allowWindowDragChanged(bool value);

private:
    struct Switch {
        Switch(UserDefaults& defaults, const QString& key, bool fallback);
        StoredSetting<bool> setting;
        bool value;
    };
    void assign(Switch& target, bool value, void (WidgetManager::*changed)(bool));
    void applyWindowVisibility();

    QPointer<NowPlayingService> service_;
    Switch isEnabled_;
    Switch showArtwork_;
    Switch showTitle_;
    Switch showArtist_;
    Switch showProgress_;
    Switch showTransport_;
    Switch showLyric_;
    Switch alwaysOnTop_;
    bool allowWindowDrag_ = true;
    WindowFactory factory_;
    ScreenArea screenArea_;
    std::unique_ptr<AbstractWidgetWindow> window_;
};
