// The overview dialog on the screen, in add mode ("Add partition...") and in dummy mode
// ("Dummy partitions..."): the geometry line, the list of areas and the Ok, Add or Tag, and
// Cancel buttons. What the buttons do is TOverviewBehaviour's.
#include <functional>

#include "app/dialog_views.h"
#include "app/overview.h"
#include "app/text_wrap.h"
#include "app/view_toolkit.h"

namespace veldor {
namespace {

using finalcut::FKey;

// Enter in the list presses the dialog's default button, Ok.
class TAreaListBox final : public TTitledListBox {
 public:
  using TTitledListBox::TTitledListBox;
  std::function<void()> OnEnter;

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if ((ev->key() == FKey::Return || ev->key() == FKey::Enter) && OnEnter) {
      ev->accept();
      OnEnter();
      return;
    }
    TTitledListBox::onKeyPress(ev);
  }
};

class TOverviewDialog final : public TTvModal {
 public:
  TOverviewDialog(TUiContext& ui, TOverviewBehaviour& behaviour)
      : TTvModal{behaviour.Mode() == TPartitionMode::Add ? "Add partition..."
                                                         : "Dummy partitions...",
                 {6, 1, 74, 22},
                 ui.Parent},
        behaviour_(behaviour) {
    TTvDialog::PlaceText(geometry_, {2, 1, 66, 2});
    // The list's frame carries the label; its scroll bar is the frame's right side (column 52).
    TTvDialog::PlaceList(areas_, {2, 4, 52, 20});
    areas_.SetLabel("partition overview");
    TTvDialog::PlaceButton(ok_, {54, 4, 66, 6});
    TTvDialog::PlaceButton(action_, {54, 6, 66, 8});
    TTvDialog::PlaceButton(cancel_, {54, 8, 66, 10});

    ok_.addCallback("clicked", [this] { Ok(); });
    areas_.OnEnter = [this] { Ok(); };
    action_.addCallback("clicked", [this] {
      Take();
      if (behaviour_.Mode() == TPartitionMode::Add)
        behaviour_.Add();
      else
        behaviour_.Tag();
      Show();
    });
    cancel_.addCallback("clicked", [this] { EndModal(cmCancel); });
    Show();
  }

  TCommand Run() { return RunDialog(*this, &areas_); }

 private:
  void Take() { StoreFocus(areas_, behaviour_.AreaList); }
  void Show() { ShowLines(areas_, behaviour_.AreaList); }

  void Ok() {
    Take();
    if (behaviour_.Ok() == TOverviewOutcome::Close)
      EndModal(cmOK);
    else
      Show();
  }

  TOverviewBehaviour& behaviour_;
  // Declared in the order of insertion, which is the Tab order.
  finalcut::FLabel geometry_{finalcut::FString{Utf8ToWide(behaviour_.GeometryText())}, this};
  TAreaListBox areas_{this};
  finalcut::FButton ok_{TvText("~O~k"), this};
  finalcut::FButton action_{TvText(behaviour_.Mode() == TPartitionMode::Add ? "~A~dd" : "~T~ag"),
                            this};
  finalcut::FButton cancel_{TvText("~C~ancel"), this};
};

}  // namespace

TCommand ExecOverviewDialog(TUiContext& ui, TPartitionMode mode) {
  // The area map is built, and in dummy mode the old dummies removed, before the dialog shows.
  TOverviewBehaviour behaviour(ui.State, ui.Prompts, mode);
  TOverviewDialog dialog(ui, behaviour);
  return dialog.Run();
}

}  // namespace veldor
