#pragma once

#include "design/AnimatedValue.h"
#include "design/Crossfade.h"
#include "online/SyncedLyric.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class NowPlayingService;
class ScrubModel;
class TransportButton;

// The content of the preview panel, 380 wide: the artwork, three synced
// lyric lines, title, artist and album, a scrub bar with the elapsed and
// remaining time, and the transport buttons, on a translucent rounded
// background. It reads the now-playing service and the lyrics service and
// asks for lyrics when it comes on screen and when the track's title or
// artist changes.
class OrvellaPreviewView : public QWidget {
    Q_OBJECT
public:
    enum class TransportRole { prev, playPause, next };

    static constexpr double kWidth = 380;
    static constexpr double kArtSide = 240;
    static constexpr double kLyricsHeight = 110;
    static constexpr double kBandHeight = 18;
    static constexpr double kCornerRadius = 22;

    // `dismiss` is kept for the panel; nothing in the view calls it.
    OrvellaPreviewView(NowPlayingService* service, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~OrvellaPreviewView() override;

    static QString lineText(int index, const QList<SyncedLyric>& lines, const QString& fallback);

    // Where the parts are, in the view's coordinates.
    QRectF artRect() const { return artRect_; }
    QRectF lyricsRect() const { return lyricsRect_; }
    QRectF titleRect() const { return titleRect_; }
    QRectF bandRect() const { return bandRect_; }
    QRectF timeRowRect() const { return timeRowRect_; }
    TransportButton* transportButton(TransportRole role) const;

    // What the view shows now.
    QStringList titleLines() const { return titleLines_; }
    bool showsArtist() const { return !artistLine_.isEmpty(); }
    bool showsAlbum() const { return !albumLine_.isEmpty(); }
    QString elapsedText() const;
    QString remainingText() const;
    // The three lyric places, top to bottom, or none while a placeholder shows.
    std::optional<std::array<QString, 3>> lyricSlotTexts() const;
    // "Loading lyrics…", "Lyrics not synced" or "No lyrics available".
    QString placeholderText() const;
    const ScrubModel& scrub() const { return *scrub_; }
    std::optional<TransportRole> hoveringButton() const { return hoveringButton_; }
    std::optional<TransportRole> pressingButton() const { return pressingButton_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct SlotRow {
        QString text;
        int lineId = 0;
    };
    struct LyricSlot;

    void layoutContent();
    void trackChanged();
    void checkTrackForLyrics();
    void requestLyrics();
    void updateLyrics();
    void updateTransport();
    void hoverReport(TransportRole role, bool inside);
    void pressReport(TransportRole role, bool pressing);
    double bandX(QPointF position) const;

    void paintBackground(QPainter& painter) const;
    void paintArt(QPainter& painter);
    void paintLyrics(QPainter& painter);
    void paintMetadata(QPainter& painter) const;
    void paintProgress(QPainter& painter);

    QPointer<NowPlayingService> service_;
    std::function<void()> dismiss_;
    std::unique_ptr<ScrubModel> scrub_;
    AnimatedValue barActive_;
    std::optional<TransportRole> hoveringButton_;
    std::optional<TransportRole> pressingButton_;
    std::array<TransportButton*, 3> buttons_{};

    QRectF artRect_;
    QRectF lyricsRect_;
    QRectF titleRect_;
    QRectF artistRect_;
    QRectF albumRect_;
    QRectF bandRect_;
    QRectF timeRowRect_;
    double transportTop_ = 0;
    double height_ = 0;
    QStringList titleLines_;
    QString artistLine_;
    QString albumLine_;

    // The lyrics block: three places whose rows slide when the line changes.
    std::array<std::unique_ptr<Crossfade<SlotRow>>, 3> slots_;
    bool showingLines_ = false;
    int activeIndex_ = -1;
    QString placeholder_;

    bool dragging_ = false;
    bool shownOnce_ = false;
    bool trackCheckPending_ = false;
    QString seenTitle_;
    QString seenArtist_;
    QImage artShadow_;
    double artShadowMargin_ = 0;
    qreal artShadowRatio_ = 0;
};
