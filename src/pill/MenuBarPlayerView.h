#pragma once

#include "design/AnimatedValue.h"
#include "design/Crossfade.h"
#include "design/SymbolReplaceTransition.h"
#include "pill/BtnFrames.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class MarqueeText;
class NowPlayingService;
class VisualizerView;

// The pill in the status item: album art, visualizer, previous / play-pause /
// next and the scrolling title above a thin progress bar, on a dark
// translucent rounded background tinted by the theme. It draws from the
// service's published state and sends the service its commands.
class MenuBarPlayerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLongPressSeconds = 0.4;
    static constexpr double kLongPressMaxDistance = 10;
    static constexpr double kHitSlop = 4;

    // Which optional elements show (play/pause always does).
    struct Elements {
        bool albumArt = true;
        bool visualizer = true;
        bool prevButton = true;
        bool nextButton = true;
        bool title = true;
    };

    // Element rectangles in the view's own coordinates; absent when hidden.
    struct Layout {
        QRectF row;
        QRectF progressBar;
        std::optional<QRectF> art;
        std::optional<QRectF> visualizer;
        std::optional<QRectF> prev;
        QRectF play;
        std::optional<QRectF> next;
        std::optional<QRectF> title;
    };

    // `visualizerWidth` is the meter's own width (0 when the power mode hides it).
    static Layout layoutFor(const QSizeF& size, const Elements& elements, double visualizerWidth = 14);
    // "Not Playing" alone when idle; otherwise the title, and " — " and the
    // artist when there is one.
    static QString titleText(const QString& title, const QString& artist);

    explicit MenuBarPlayerView(NowPlayingService* service, QWidget* parent = nullptr);
    ~MenuBarPlayerView() override;

    NowPlayingService* service() const;
    Elements elements() const;
    Layout currentLayout();

    // View-local interaction state.
    bool isHovering() const { return isHovering_; }
    bool isHoveringBar() const { return hoveringBar_; }
    std::optional<QString> hoveredButton() const { return hoveredBtn_; }
    bool holdFired() const { return holdFired_; }
    bool isSeeking() const { return isSeeking_; }
    double seekFraction() const { return seekFraction_; }
    // The reported frames of the shown hit targets, in row coordinates.
    BtnFrames::Value btnFrames()
    {
        ensureLayout();
        return btnFrames_;
    }

    // Shows this artwork instead of the service's, for reviewing looks where
    // no artwork lookup runs (the render tool, tests); cleared, the service's
    // artwork shows again.
    void setArtworkOverride(const std::optional<QImage>& artwork);
    void clearArtworkOverride();

    MarqueeText* marquee() const { return marquee_; }
    VisualizerView* visualizer() const { return visualizer_; }
    // True while any look of the pill is still moving.
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ArtContent {
        std::optional<QImage> image;
    };

    // What the service last published.
    void readTrack(bool animated);
    void readPlaying(bool animated);
    void readProgress();
    void readTint(bool animated);
    void relayout();
    // A hidden widget gets no resize events; the layout follows the size anyway.
    void ensureLayout();

    // Pointer.
    void pointerMoved(QPointF position);
    void hoverRow(std::optional<QPointF> rowPoint);
    void setHoveredButton(const std::optional<QString>& key);
    void setHoveringBar(bool hovering);
    void updateSeek(double x);
    void endSeek();
    void longPressFired();
    void tap();

    // Progress bar.
    double shownFraction() const;
    void updateFill();

    // Repaints: each look asks only for the area it can cover.
    std::optional<QRectF> targetFrame(const QString& key) const;
    QRectF targetExtent(const QString& key, double hovered) const;
    QRectF progressBarExtent(bool withKnob) const;
    void updateTarget(const QString& key);
    void updateProgressBar();
    void fillMoved();
    // Records the fill as now drawn.
    void noteFillShown();
    double fillWidth() const;

    // Drawing.
    void drawBackground(QPainter& painter) const;
    void paintBackground(QPainter& painter) const;
    void drawArt(QPainter& painter, const QRectF& frame, const ArtContent& content, double opacity) const;
    void drawButton(QPainter& painter, const QString& key, const QRectF& frame);
    void drawProgressBar(QPainter& painter) const;

    QPointer<NowPlayingService> service_;

    // Published state as last read.
    QString title_;
    QString artist_;
    bool isPlaying_ = false;
    double elapsed_ = 0;
    double duration_ = 0;
    std::optional<QColor> tint_;
    std::optional<std::optional<QImage>> artworkOverride_;

    // View-local state.
    bool isSeeking_ = false;
    double seekFraction_ = 0;
    bool isHovering_ = false;
    bool hoveringBar_ = false;
    std::optional<QString> hoveredBtn_;
    bool holdFired_ = false;
    BtnFrames::Value btnFrames_;

    // Press tracking.
    bool rowPressed_ = false;
    bool barDragging_ = false;
    QPointF pressPosition_;
    ScheduledTask longPress_;

    // Looks in motion.
    std::map<QString, std::unique_ptr<AnimatedValue>> hover_;
    Crossfade<ArtContent> art_;
    QString artIdentity_;
    SymbolReplaceTransition playSymbol_;
    AnimatedColor tintColor_;
    AnimatedValue tintPresence_;
    AnimatedValue expanded_;
    AnimatedValue fill_;
    AnimatedValue knob_;

    Layout layout_;
    QSize layoutSize_;

    // What the progress bar last drew.
    double paintedFillWidth_ = 0;
    mutable bool knobShown_ = false;

    struct BackgroundKey {
        QSize size;
        qreal ratio = 0;
        quint64 tint = 0;
        double presence = 0;
        bool operator==(const BackgroundKey&) const = default;
    };
    mutable QPixmap background_;
    mutable BackgroundKey backgroundKey_;

    // The art cut and scaled for the screen, kept for the current and the
    // outgoing artwork so a repaint does not scale the source again.
    struct ScaledArt {
        qint64 key = 0;
        int pixels = 0;
        QImage image;
    };
    const QImage& scaledArt(const QImage& source, int pixels) const;
    mutable ScaledArt scaled_[2];
    MarqueeText* marquee_ = nullptr;
    VisualizerView* visualizer_ = nullptr;
};
