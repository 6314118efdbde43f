#pragma once
// What a board adds to the hall, built into the hall's canvas when the hall stands (a game
// without a board shows none of it): the DAILY button beside PLAY, and in the records
// window two more pages after the player's ten best (the page button turns them): WORLD,
// the top ten of "classic", and TODAY, the top ten of today's daily board, each with
// "YOU: #rank" under it and a play button per row that downloads that run and watches it
// with the stored-run replay (on a scratch store: nothing saved changes). While a board
// loads or cannot be reached its page says so; the window never waits for it. In the
// settings window's second page, a NAME row: the name other players see, set
// with EDIT (typed on a desktop, Return or OK to send, Backspace to mend; the page's own
// text box in a browser), checked by the board's rule before it is sent.
#include <array>
#include <chrono>
#include <string>

namespace engine {
class GameObject;
}

namespace online {

class BoardClient;

class HallPages {
 public:
  explicit HallPages(BoardClient& client) : client_(client) {}
  // Once a frame.
  void update();
  // What a column shows now, in words (the tests read it).
  std::string columnText(int which) const;

 private:
  void build(engine::GameObject* canvas);
  int shownPage() const;
  void showPage(int page);
  void fill();
  void fillColumn(int which);
  void watch(int which, int row);
  void daily();
  void editName();
  void confirmName();
  void updateName();
  void showName(const std::string& text, bool forAWhile = false);

  BoardClient& client_;
  engine::GameObject* canvas_ = nullptr;  // the hall's, once decorated
  engine::GameObject* records_ = nullptr;
  engine::GameObject* pages_[2] = {nullptr, nullptr};  // the records window's WORLD and TODAY pages
  std::array<std::array<engine::GameObject*, 10>, 2> rows_{};
  bool recordsWereOpen_ = false;
  int pageShown_ = 0;
  int backToPage_ = 0;  // a world run was watched: the records window reopens on its page
  bool downloading_ = false;
  std::string notice_;        // the last download's problem
  engine::GameObject* settings_ = nullptr;
  bool editing_ = false, sendingName_ = false;
  std::string typedName_;
  std::chrono::steady_clock::time_point nameNoticeUntil_{};
};

}  // namespace online
