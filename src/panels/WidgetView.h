#pragma once

#include "design/AnimatedValue.h"
#include "design/Crossfade.h"
#include "online/Lyrics.h"
#include "panels/ScrubModel.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class NowPlayingService;
class TransportButton;

// The floating widget's content: artwork, title, artist and the synced
// lyric line in a row, a progress bar that can be scrubbed with the elapsed
// and remaining times, three round transport buttons, and a close button
// that shows while the pointer is over the widget. Each element follows its
// switch on the widget owner. Presses on the background are left to the
// window, which moves with them; over a control the owner's drag gate is
// closed. GUI thread only.
class WidgetView final : public QWidget {
    Q_OBJECT
public:
    enum class Control { none, close, progress, prev, play, next };

    static constexpr double kPadding = 14;
    static constexpr double kSectionSpacing = 8;
    static constexpr double kRowSpacing = 12;
    static constexpr double kLineSpacing = 2;
    static constexpr double kLyricTopPadding = 2;
    static constexpr double kArtworkSide = 44;
    static constexpr double kArtworkRadius = 8;
    static constexpr double kBarAreaHeight = 14;
    static constexpr double kTimeSpacing = 4;
    static constexpr double kTransportSpacing = 16;
    static constexpr double kSmallDiameter = 24;
    static constexpr double kBigDiameter = 30;
    static constexpr double kCloseSide = 16;
    static constexpr double kCloseInset = 6;
    static constexpr double kCardRadius = 16;
    static constexpr double kLyricFade = 0.25;
    static constexpr double kCloseFade = 0.18;
    static inline const QString kNoLyric = QStringLiteral("\u266A");

    // What is on the widget now.
    struct Elements {
        bool artwork = false;
        bool title = false;
        bool artist = false;
        bool lyric = false;
        bool progress = false;
        bool transport = false;
        friend bool operator==(const Elements&, const Elements&) = default;
    };

    // Where everything goes in a view of a given size; absent when hidden.
    struct Layout {
        std::optional<QRectF> artwork;
        std::optional<QRectF> title;
        std::optional<QRectF> artist;
        std::optional<QRectF> lyric;
        std::optional<QRectF> bar; // the whole hit area of the progress bar
        std::optional<QRectF> times;
        std::optional<QRectF> prev; // the transport discs
        std::optional<QRectF> play;
        std::optional<QRectF> next;
        QRectF close;
    };

    explicit WidgetView(NowPlayingService& service, QWidget* parent = nullptr);
    ~WidgetView() override;

    Elements elements() const;
    Layout currentLayout() const { return layoutFor(size(), elements()); }
    static Layout layoutFor(QSizeF size, const Elements& elements);

    // The control under a point of the view, from its own layout.
    Control controlAt(QPointF at) const;

    // The lyric line at the playback position: the text of the last synced
    // line at or before it, "♪" before the first line, for an empty line and
    // without synced lines.
    QString lyricLineText() const;
    static QString lyricLineText(const std::optional<Lyrics>& lyrics, double elapsed);
    static double lyricOpacity(const QString& text) { return text == kNoLyric ? 0.4 : 0.92; }
    // The left time under the bar: the point under the pointer while scrubbing.
    QString elapsedText() const;

    bool isHovering() const { return hovering_; }
    const ScrubModel& scrub() const { return scrub_; }
    std::optional<Control> hoveredButton() const { return hoveredButton_; }
    std::optional<Control> pressingButton() const { return pressingButton_; }
    TransportButton* transportButton(Control role) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasTrack() const;
    void refresh();
    void placeButtons();
    void pointerAt(QPointF at);
    void updateGate();
    void buttonHover(Control role, bool inside);
    void buttonPress(Control role, bool pressing);
    void trackMaybeChanged();
    void requestLyrics();

    void paintCard(QPainter& painter) const;
    void paintArtwork(QPainter& painter, const QRectF& rect) const;
    void paintTexts(QPainter& painter, const Layout& layout);
    void paintProgress(QPainter& painter, const Layout& layout) const;
    void paintClose(QPainter& painter, const QRectF& rect) const;

    QPointer<NowPlayingService> service_;
    ScrubModel scrub_;
    TransportButton* prev_ = nullptr;
    TransportButton* play_ = nullptr;
    TransportButton* next_ = nullptr;
    bool hovering_ = false;
    Control pointerControl_ = Control::none;
    std::optional<Control> hoveredButton_;
    std::optional<Control> pressingButton_;
    bool scrubbing_ = false;
    bool closePressed_ = false;
    bool gateOpen_ = true;
    bool shownOnce_ = false;
    bool lyricSwitch_ = false;
    bool trackCheckQueued_ = false;
    QString seenTitle_;
    QString seenArtist_;
    AnimatedValue progressActive_;
    AnimatedValue closeOpacity_;
    Crossfade<QString> lyric_;
};
