#pragma once

#include <QObject>

#include <memory>

class QWidget;

// The About window, built on first use and kept. GUI thread only.
class AboutWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 380;

    static AboutWindowController& shared();
    AboutWindowController();
    ~AboutWindowController() override;

    // Brings the window to the front; the first call builds and centres it.
    void show();
    QWidget* window() const { return window_.get(); }

private:
    std::unique_ptr<QWidget> window_;
};
