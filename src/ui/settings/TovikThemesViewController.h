#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/ServerThemeEntry.h"
#include "hub/events/Event.h"
#include "kit/http/UrlConnection.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class TovikThemesViewController;

class TovikThemesViewDelegate {
public:
    virtual ~TovikThemesViewDelegate() = default;
    // The chosen theme, or nullptr for the built-in one (the current theme was deleted).
    virtual void tovikThemesViewController(TovikThemesViewController& screen,
                                           const std::shared_ptr<ServerThemeEntry>& entry) = 0;
};

// The themes installed on the device followed by those a theme server offers: a row
// chosen applies an installed theme, or downloads, checks and installs a new one or a
// newer version; installed themes are deleted in editing mode. One download runs at a
// time; an answer outside 200 to 299 is a failed download and one longer than
// kMaxThemeBytes is stopped. Main thread only.
class TovikThemesViewController : public kit::ui::ViewController,
                                  public kit::ui::TableViewDataSource,
                                  public kit::ui::TableViewDelegate,
                                  public kit::UrlConnectionDelegate,
                                  public EventListener {
public:
    static constexpr int kVisibleScreenCode = 69;
    static constexpr int64_t kMaxThemeBytes = 11534336;
    static constexpr const char* kInvalidFileMessage = "Invalid theme package (Error:2)";

    static std::shared_ptr<TovikThemesViewController> initWithThemeServer(std::string themeServerUrl);
    ~TovikThemesViewController() override;

    std::weak_ptr<TovikThemesViewDelegate> delegate;

    const std::shared_ptr<kit::ui::TableView>& tableThemes() const { return tableThemes_; }
    std::vector<std::shared_ptr<ServerThemeEntry>> mergedThemes() const;
    const std::string& themeServerUrl() const { return themeServerUrl_; }
    int32_t selectedRow() const { return selectedRow_; }
    bool busy() const { return busy_; }
    bool downloading() const { return zipConnection_ != nullptr; }
    bool tableInEditingMode() const { return tableInEditingMode_; }

    void mergeThemes(const std::vector<std::shared_ptr<ServerThemeEntry>>& offered);
    int64_t getInstalledThemesCount() const;
    void editButtonPressed();
    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                            kit::ui::IndexPath indexPath) override;
    kit::ui::CellEditingStyle editingStyleForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void didEndEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { setRightBarButton(); }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) override;
    void didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) override;
    void connectionDidFinishLoading(kit::UrlConnection&) override;
    void didFailWithError(kit::UrlConnection&, const std::string& error) override;

    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    explicit TovikThemesViewController(std::string themeServerUrl);
    std::shared_ptr<TovikThemesViewController> self();
    std::vector<std::shared_ptr<ServerThemeEntry>> getInstalledThemes() const;
    std::shared_ptr<ServerThemeEntry> entryAt(int64_t row) const;
    void downloadSelectedTheme();
    void cancelDownload();
    void install();
    // The download ended without a theme: the alert, and back to idle.
    void downloadFailed(const std::string& reason);
    void refuseSize(int64_t length);
    void removeInstalledTheme(const ServerThemeEntry& entry);
    void setRightBarButton();
    void stopEditing();
    void onButtonDone();
    void leave();
    void busyDownLoading();
    void hideBusyView();
    void alertMessage(const std::string& message, const std::string& title = {}, const std::string& button = {});

    std::string themeServerUrl_;
    std::shared_ptr<kit::ui::TableView> tableThemes_;
    mutable std::mutex themesMutex_;
    std::vector<std::shared_ptr<ServerThemeEntry>> arrayMergedThemes_;
    std::shared_ptr<ServerThemeEntry> selectedThemeEntry_;
    int32_t selectedRow_ = -1;
    std::vector<uint8_t> receivedZip_;
    std::shared_ptr<kit::UrlConnection> zipConnection_;
    bool busy_ = false;
    bool currentThemeRemoved_ = false;
    bool returningToDelegate_ = false;
    bool tableInEditingMode_ = false;
};

}  // namespace tovik
