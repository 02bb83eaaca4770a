// Replies in step with the commands. Every rule of how the client matches the server's replies to
// its commands stands here:
// 1. Replies are owed in the order of the commands: a transfer command its first and its final
//    reply, an ABOR sent with no transfer running its answer. Before the next command each is
//    read within OwedReplyTimeoutMs; one that does not come leaves the session out of step, and
//    it is disconnected.
// 2. Answers that servers may leave out are waited for MaybeReplyMs only, and their absence is
//    never a reason to disconnect: the answer to an ABOR besides its transfer's final reply (a
//    server may answer both with one reply) and the confirmation after a 426. One that comes
//    later is dropped before the next command, or, when it comes as that command's reply (225,
//    226 or 426, which no command is answered with first; or 451 with another reply right
//    behind it), read past.
// 3. Before each command, whatever else waits is dropped by whole replies: a reply that has begun
//    is read to its end line within BegunReplyTimeoutMs. A reply that the server followed with its
//    close is no stray: it is the next command's reply (a "421" notice reaches the handler), and
//    that command is not written into the closed connection.
// 4. The connection layer finds the end line as the server sent it, reads a reply already in the
//    socket before a limit is enforced, and counts no time while a modal window is open.
#include <algorithm>
#include <utility>

#include "IdFTP.h"

namespace {

// Codes that answer an ABOR and that no command gets as its first reply.
bool lateAnswerCode(int code) { return code == 225 || code == 226 || code == 426; }

bool holds(const TIdReplyCodes& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

}  // namespace

TIdFTP::Command::Command(TIdFTP& ftp) : ftp_(ftp) {
  if (ftp_.busy_) throw EIdFTPBusy();
  ftp_.busy_ = true;
  try {
    ftp_.bringInStep();
  } catch (...) {
    ftp_.busy_ = false;
    throw;
  }
}

TIdFTP::Command::~Command() {
  ftp_.busy_ = false;
  ftp_.ClearReplyWaitLimit();
}

void TIdFTP::bringInStep() {
  readOwedReplies();
  if (SocketOpen()) dropWaitingReplies();
}

int TIdFTP::SendCmd(const std::string& cmd, const TIdReplyCodes& allowed) {
  if (!std::exchange(noticeKept_, false) && !cmd.empty()) WriteLn(cmd);
  int code = ReadFinalReply(allowed);
  while (lateAnswers_ > 0 && !holds(allowed, code)) {
    // A 451 may be a late answer to an ABOR or this command's own refusal: when another reply
    // follows at once, the 451 was the late answer.
    if (!lateAnswerCode(code) && (code != 451 || !WaitForInput(MaybeReplyMs))) break;
    --lateAnswers_;
    code = ReadFinalReply(allowed);
  }
  // This command has its reply: anything older that still comes is a stray.
  lateAnswers_ = 0;
  return CheckReply(allowed);
}

int TIdFTP::readDefinite(const TIdReplyCodes& keep) {
  try {
    return ReadFinalReply(keep, OwedReplyTimeoutMs);
  } catch (const EIdReadTimeout&) {
    // A reply that may still come would be taken for the next command's: out of step.
    Disconnect();
    throw;
  }
}

bool TIdFTP::readMaybe(int& code, int waitMs) {
  if (!WaitForInput(waitMs)) return false;
  // It has begun: read to its end, never split.
  try {
    code = ReadFinalReply({}, BegunReplyTimeoutMs);
  } catch (const EIdReadTimeout&) {
    Disconnect();
    throw;
  }
  return true;
}

void TIdFTP::readMaybeAnswers(int count) {
  int left = count;
  for (int budget = 2 * count; left > 0 && budget > 0; --budget) {
    int code = 0;
    if (!readMaybe(code, MaybeReplyMs)) break;
    --left;
    if (code == 426) ++left;  // its confirmation may follow
  }
  lateAnswers_ += left;
}

void TIdFTP::readOwedReplies() {
  if (!SocketOpen()) {
    owed_.clear();
    lateAnswers_ = 0;
    return;
  }
  try {
    while (!owed_.empty()) {
      const Owed what = owed_.front();
      owed_.pop_front();
      switch (what) {
        case Owed::CommandReply:
          // The transfer began: its final reply follows.
          if (readDefinite(TransferStartCodes) / 100 == 1) owed_.push_front(Owed::Final);
          break;
        case Owed::Final:
          // A 426 is confirmed: by the answer to an ABOR when one follows, else on its own.
          if (readDefinite({}) == 426 && (owed_.empty() || owed_.front() != Owed::MaybeAnswer))
            owed_.push_front(Owed::MaybeAnswer);
          break;
        case Owed::AborAnswer:
          if (readDefinite({}) == 426) owed_.push_front(Owed::MaybeAnswer);
          break;
        case Owed::MaybeAnswer: {
          int count = 1;
          for (; !owed_.empty() && owed_.front() == Owed::MaybeAnswer; ++count) owed_.pop_front();
          readMaybeAnswers(count);
          break;
        }
      }
    }
  } catch (...) {
    owed_.clear();
    throw;
  }
}

void TIdFTP::oweRest(const Transfer& t) {
  if (t.stage == Transfer::CommandSent)
    owed_.push_back(Owed::CommandReply);
  else if (t.stage == Transfer::FinalOwed)
    owed_.push_back(Owed::Final);
  // An ABOR that went out before the command reached the server finds nothing running and is
  // answered for sure; one sent during the transfer may be answered by its final reply alone.
  const Owed answer = t.stage == Transfer::NotSent ? Owed::AborAnswer : Owed::MaybeAnswer;
  for (int i = 0; i < t.abors; ++i) owed_.push_back(answer);
}

void TIdFTP::readFinalReply(Transfer& t) {
  const int code = ReadFinalReply({});
  t.stage = Transfer::Done;
  const TIdReply final = LastCmdResult();
  const bool accepted = code == 225 || code == 226 || code == 250 || code == 426;
  if (t.abors > 0) {
    // Each ABOR may be answered besides this reply; for a 426 that answer is its confirmation.
    // Presses during these waits add answers of their own.
    while (t.abors > 0) readMaybeAnswers(std::exchange(t.abors, 0));
    if (!accepted) throw EIdProtocolReplyError(code, final.Text);
    return;
  }
  if (!accepted) throw EIdProtocolReplyError(code, final.Text);
  if (code != 426) return;
  // Broken by the server: its confirmation follows, and without one the transfer failed.
  int next = 0;
  if (!readMaybe(next, OwedReplyTimeoutMs)) {
    ++lateAnswers_;
    throw EIdProtocolReplyError(code, final.Text);
  }
  while (t.abors > 0) readMaybeAnswers(std::exchange(t.abors, 0));
  if (next != 225 && next != 226) throw EIdProtocolReplyError(next, LastCmdResult().Text);
}

void TIdFTP::dropWaitingReplies() {
  size_t lines = 0;
  while (SocketOpen() && InputWaiting()) {
    try {
      GetResponseWithin({}, BegunReplyTimeoutMs);
    } catch (const EIdReadTimeout&) {
      // A reply begun and never ended: what follows cannot be matched.
      Disconnect();
      throw;
    }
    const TIdReply& reply = LastCmdResult();
    lines += reply.Lines.size();
    if (lines > MaxReplyLines) {
      Disconnect();
      throw EIdProtocolReplyError(0, "Reply has too many lines.");
    }
    if (!InputWaiting() && PeerClosed()) {
      // The server said this and closed: it is what the next command gets.
      UnreadReply();
      noticeKept_ = true;
      return;
    }
    if (lateAnswers_ > 0 && lateAnswerCode(reply.Code)) --lateAnswers_;
  }
}
