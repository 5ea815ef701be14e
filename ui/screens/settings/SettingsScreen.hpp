#pragma once

// The settings destination: one scrolling column of nine cards (scoring, sampling, camera
// capture, automatic sessions, notifications, browser setup, attention checks, telemetry,
// technical details). Every control shows a coordinator property and changes it only through
// the coordinator's setter, then shows the property again, so a refused change snaps back.
// The camera's qualities are probed when the screen is shown and when video devices come or
// go, never per redraw. "Delete Local Data" only raises the confirmation, which the window
// presents as a sheet while the screen says so.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/AttentionChecksPresentation.hpp"
#include "ui/presenters/AutomaticSessionsPresentation.hpp"
#include "ui/presenters/CameraCapturePresentation.hpp"
#include "ui/presenters/NotificationSettingsPresentation.hpp"
#include "ui/presenters/ScoringAndSamplingPresentation.hpp"
#include "ui/presenters/SettingsCardTable.hpp"
#include "ui/presenters/TelemetrySettingsPresentation.hpp"

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace lanternmoss {

class CoordinatorObserver;
class DashboardCard;
class FitBox;
class SegmentedPicker;
class SessionRequests;
class SessionView;
class VideoDeviceWatch;

class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  // `deviceFolder` is where video devices appear ("/dev").
  explicit SettingsScreen(const SessionView& view, SessionRequests& requests, QWidget* parent = nullptr,
                          const std::filesystem::path& deviceFolder = "/dev");
  ~SettingsScreen() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();
  // Asks the default camera again which qualities it offers, and redraws.
  void probeCameraQualities();
  int cameraProbeCount() const { return cameraProbes_; }

  bool isConfirmingLocalDataReset() const { return confirmingLocalDataReset_; }
  void setConfirmingLocalDataReset(bool confirming);
  // "Open Browser Setup": after the session-start prompt when it is up, else at once.
  void openBrowserSetup();

  DashboardCard* card(SettingsCard card) const;
  QScrollArea* scrollArea() const { return scroll_; }
  FitBox* browserActions() const { return browserActions_; }

 Q_SIGNALS:
  void localDataResetConfirmationChanged(bool confirming);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildScoringAndSampling();
  void buildCamera();
  void buildLogin();
  void buildNotifications();
  void buildBrowsers();
  void buildAttention();
  void buildTelemetry();
  void buildTechnicalDetails();
  DashboardCard* addCard(SettingsCard card);
  void display(const ScoringAndSamplingPresentation& next);
  void display(const CameraCapturePresentation& next);
  void display(const AutomaticSessionsPresentation& next);
  void display(const NotificationSettingsPresentation& next);
  void display(const AttentionChecksPresentation& next);
  void display(const TelemetrySettingsPresentation& next);

  const SessionView& view_;
  SessionRequests& requests_;
  CoordinatorObserver* observer_ = nullptr;
  CoordinatorObserver* clock_ = nullptr;
  VideoDeviceWatch* devices_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  std::vector<DashboardCard*> cards_;
  bool confirmingLocalDataReset_ = false;

  std::vector<CameraCaptureQuality> supportedQualities_;
  std::optional<CameraPermissionState> probedPermission_;
  int cameraProbes_ = 0;
  bool hiddenSinceProbe_ = false;

  std::optional<ScoringAndSamplingPresentation> scoring_;
  std::optional<CameraCapturePresentation> camera_;
  std::optional<AutomaticSessionsPresentation> login_;
  std::optional<NotificationSettingsPresentation> notifications_;
  std::optional<AttentionChecksPresentation> attention_;
  std::optional<TelemetrySettingsPresentation> telemetry_;

  SegmentedPicker* scoringPicker_ = nullptr;
  QLabel* scoringExplanation_ = nullptr;
  SegmentedPicker* samplingPicker_ = nullptr;

  QLabel* cameraAccess_ = nullptr;
  QWidget* cameraButtonsRow_ = nullptr;
  QAbstractButton* cameraPrimary_ = nullptr;
  QAbstractButton* cameraRecheck_ = nullptr;
  QLabel* cameraAccessExplanation_ = nullptr;
  QWidget* cameraPickerRow_ = nullptr;
  SegmentedPicker* cameraPicker_ = nullptr;
  QLabel* cameraQualityValue_ = nullptr;
  QLabel* cameraQualityText_ = nullptr;
  QLabel* cameraChangesApply_ = nullptr;

  QAbstractButton* loginSwitch_ = nullptr;
  QLabel* loginExplanation_ = nullptr;

  QAbstractButton* notificationSwitch_ = nullptr;
  QLabel* notificationAccess_ = nullptr;
  QLabel* notificationDetail_ = nullptr;
  QAbstractButton* notificationAllow_ = nullptr;
  struct BrowserPanel {
    QLabel* status = nullptr;
    QLabel* detail = nullptr;
  };
  std::vector<BrowserPanel> browserPanels_;
  FitBox* browserActions_ = nullptr;
  QAbstractButton* chromeSetup_ = nullptr;

  QAbstractButton* attentionSwitch_ = nullptr;
  QAbstractButton* requireSwitch_ = nullptr;
  QLabel* attentionHint_ = nullptr;
  QLabel* attentionStatus_ = nullptr;
  QLabel* attentionBaseline_ = nullptr;
  QAbstractButton* setBaseline_ = nullptr;
  QAbstractButton* clearBaseline_ = nullptr;
  QLabel* attentionDetail_ = nullptr;
  QLabel* attentionSignalDetail_ = nullptr;

  QAbstractButton* telemetrySwitch_ = nullptr;
  QLabel* telemetryProviders_ = nullptr;
  QLabel* telemetryDetail_ = nullptr;
  QAbstractButton* telemetryReset_ = nullptr;
};

}  // namespace lanternmoss
