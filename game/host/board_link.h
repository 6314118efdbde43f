#pragma once
// An online board behind the native host: the host tells it of every score the game
// submits (internalUpdateLeaderBoard), and the board answers with its proven score through
// the host's own callback. The board client, above the host, is the one implementation;
// with no board none is installed.
class BoardLink {
 public:
  virtual ~BoardLink() = default;
  virtual void scoreSubmitted(int board, int score) = 0;

  static inline BoardLink* current = nullptr;
};
