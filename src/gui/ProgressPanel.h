#pragma once
// Panel 1 of the status bar while files are transferred: drawn by the program as a yellow bar
// filled to the current file's percentage, with the amount done and the rate written over it.
#include <QString>
#include <QWidget>

namespace quillon {

class ProgressPanel final : public QWidget {
    Q_OBJECT

  public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    // percent is kept within 0..100.
    void SetProgress(int percent, const QString& rateText);
    int Percent() const { return percent_; }
    QString RateText() const { return rateText_; }
    // Pixels from the left edge that the yellow bar covers at the current width.
    int FilledWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int percent_ = 0;
    QString rateText_;
};

}  // namespace quillon
