#pragma once

#include "design/AnimationDriver.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class AudioBridge;
class NowPlayingService;
class PowerModeManager;

// The pill's four-bar level meter: live bands while capture hears sound,
// otherwise a synthetic dance pattern; after a stop the bars settle one by
// one. Redraws at the effective power mode's rate, on the frames of the shared
// animation clock nearest to it, only while there is something to animate and
// only when a bar has moved.
class VisualizerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarCount = 4;
    static constexpr double kBarWidth = 2;
    static constexpr double kBarSpacing = 1.5;
    static constexpr double kTotalHeight = 11;
    static constexpr double kMinBarHeight = 2;
    static constexpr double kCanvasWidth = 14;
    static constexpr double kWindDownDuration = 0.8;
    // Past the last bar's settling; the redraw stops after this.
    static constexpr double kSettleWindow = kWindDownDuration + 0.5;
    static constexpr std::array<double, kBarCount> kSettleDelays{0.15, 0.08, 0.04, 0};

    struct BarProfile {
        double react;
        double speed;
    };
    static constexpr std::array<BarProfile, kBarCount> kBarProfiles{BarProfile{0.9, 1.8}, BarProfile{1.0, 2.6},
                                                                    BarProfile{0.85, 3.3}, BarProfile{0.7, 4.1}};

    // The service may come later through setService(); without one nothing plays.
    explicit VisualizerView(NowPlayingService* service = nullptr, QWidget* parent = nullptr);
    ~VisualizerView() override;

    // Follows the service's isPlaying from now on.
    void setService(NowPlayingService* service);
    // The playing input; the service's isPlaying arrives here.
    void setPlaying(bool playing);
    bool isPlaying() const { return playing_; }

    // Hidden by its owner (the pill's switch), it keeps no timeline.
    void setVisible(bool visible) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What the last evaluation decided; for the pill's layout and for tests.
    bool isDrawn() const { return drawn_; }
    bool isAnimating() const { return frames_.isRunning(); }
    double frameInterval() const { return frameInterval_; }
    QDateTime frameDate() const { return frameDate_; }
    std::optional<QDateTime> stoppedAt() const { return stoppedAt_; }
    // The heights of the frame being shown, in points.
    std::array<double, kBarCount> barHeights() const;

    // The synthetic height of bar i at a date, in points.
    static double liveHeight(int index, const QDateTime& date);
    // The height of a bar showing a live band level (limited to 0 to 1).
    static double bandHeight(float level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool needsAnimation() const;
    // Re-reads the sources and decides between no meter, a timeline and a still frame.
    void evaluate();
    void frameTick();
    double barHeight(int index, const QDateTime& date) const;

    QPointer<NowPlayingService> service_;
    AudioBridge& audio_;
    PowerModeManager& powerMode_;
    QMetaObject::Connection serviceConnection_;
    bool playing_ = false;
    std::optional<QDateTime> stoppedAt_;
    double stoppedAtMonotonic_ = 0;
    bool drawn_ = true;
    FrameTimeline frames_;
    double frameInterval_ = 0;
    QDateTime frameDate_;
    // What the last paint drew; a frame that would draw the same is skipped.
    std::array<double, kBarCount> painted_{};
    bool hasPainted_ = false;
};
