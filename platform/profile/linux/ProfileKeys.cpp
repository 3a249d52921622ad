// Several keys of one section changed in one replacement of the file.
#include "platform/profile/linux/ProfileKeys.h"
#include "platform/files/linux/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/linux/ProfileText.h"
#include "platform/profile/linux/ReplaceSteps.h"
#include "platform/system/SysUtils.h"
#include "platform/wine/linux/WinePrefix.h"

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The content that the pieces make, the ranges read from Fd.
class TPiecesSource : public TByteSource {
public:
    TPiecesSource(int AFd, const std::vector<TPiece>& APieces) : Fd(AFd), Pieces(APieces) {}
    // True when a range ended early: the file is shorter than it was.
    bool Shrunk() const { return Short; }
    // Counts what is still to come: the lengths of the pieces from Index on, less what of the
    // current piece is already read. With lengths 10 and 5, Index 0 and Done 4, that is 15 - 4 =
    // 11.
    size_t SizeHint() const override {
        size_t Left = 0;
        for (size_t I = Index; I < Pieces.size(); ++I)
            Left += static_cast<size_t>(Pieces[I].Length);
        return Left - (Index < Pieces.size() ? static_cast<size_t>(Done) : 0);
    }

protected:
    ssize_t ReadSome(char* Into, size_t Room) override {
        // Passes over the pieces read to their end, and pieces of length zero, before anything is
        // copied.
        while (Index < Pieces.size() && Done == static_cast<off_t>(Pieces[Index].Length)) {
            ++Index;
            Done = 0;
        }
        if (Index == Pieces.size())
            return 0;
        const TPiece& Piece = Pieces[Index];
        size_t N = std::min(Room, static_cast<size_t>(Piece.Length - Done));
        if (!Piece.IsRange()) {
            std::memcpy(Into, Piece.Bytes.data() + Done, N);
        } else {
            // pread reads at an absolute offset and leaves the descriptor's position alone, so
            // each source made on the same Fd reads from where its own pieces say.
            ssize_t Got = ::pread(Fd, Into, N, Piece.From + Done);
            // Zero bytes means the file ended inside the range. That is marked Short, unlike an
            // error, which leaves errno to tell.
            if (Got <= 0) {
                Short = Got == 0;
                return -1;
            }
            // A short read advances Done by what came, and the next call reads on from there.
            N = static_cast<size_t>(Got);
        }
        Done += static_cast<off_t>(N);
        return static_cast<ssize_t>(N);
    }

private:
    int Fd;
    const std::vector<TPiece>& Pieces;
    size_t Index = 0;
    off_t Done = 0;
    bool Short = false;
};

// The pieces of the content from Begin to End of what Pieces make.
void AppendPart(const std::vector<TPiece>& Pieces, off_t Begin, off_t End,
                std::vector<TPiece>& Into) {
    // At is where the current piece starts in the content. Only its overlap [From, To) with
    // [Begin, End) is kept, and a range piece shifts its file offset by the same amount. Take the
    // lengths 10 (range from 0), 2 (text "ab") and 5 (range from 10), with Begin 8 and End 13:
    // this gives Range(8,2), "ab", Range(10,1).
    off_t At = 0;
    for (const TPiece& Piece : Pieces) {
        off_t From = std::max(Begin, At), To = std::min(End, At + Piece.Length);
        if (From < To) {
            if (Piece.IsRange())
                Into.push_back(TPiece::Range(static_cast<size_t>(Piece.From + From - At),
                                             static_cast<size_t>(To - From)));
            else
                Into.push_back(TPiece::Text(Piece.Bytes.substr(static_cast<size_t>(From - At),
                                                               static_cast<size_t>(To - From))));
        }
        At += Piece.Length;
    }
}

off_t TotalLength(const std::vector<TPiece>& Pieces) {
    off_t Total = 0;
    for (const TPiece& Piece : Pieces)
        Total += Piece.Length;
    return Total;
}

// The keys' changes, each made on the content the ones before it left.
class TKeysSteps : public TReplaceSteps {
public:
    TKeysSteps(LPCSTR AFileName, std::string APath, LPCSTR AAppName,
               std::span<const TProfileKey> AKeys)
        : TReplaceSteps(AFileName, std::move(APath)), AppName(AAppName), Keys(AKeys) {}

    TEditStep Edit() override {
        // An unread or empty file starts as no pieces, so the first key works on empty content.
        if (File->GetStatus() == TReadStatus::Read && File->GetSize() > 0)
            Pieces.push_back(TPiece::Range(0, static_cast<size_t>(File->GetSize())));
        bool Edited = false;
        for (const TProfileKey& Key : Keys) {
            // Each key parses the content the earlier keys left, read through the pieces and not
            // from the file alone.
            TPiecesSource Source(File->Descriptor(), Pieces);
            std::optional<TSplice> Splice =
                Key.String ? EditProfileValue(Source, AppName, Key.KeyName, Key.String)
                           : EditDeleteKey(Source, AppName, Key.KeyName);
            if (Source.Failed()) {
                // A file that got shorter has changed: the edit is made again.
                if (Source.Shrunk())
                    return TEditStep::Changed;
                Source.RaiseIfFailed(FileName);
            }
            // This key leaves the content as it is.
            if (!Splice)
                continue;
            // The new bytes are kept in Texts before a piece is made of them.
            const std::string& Bytes = Texts.emplace_back(std::move(Splice->Bytes));
            std::vector<TPiece> Next;
            // The splice's offsets are bytes of the current content. The new content is what lies
            // before Begin, the new bytes, then what lies after End. A delete brings no bytes and
            // adds no piece.
            AppendPart(Pieces, 0, static_cast<off_t>(Splice->Begin), Next);
            if (!Bytes.empty())
                Next.push_back(TPiece::Text(Bytes));
            AppendPart(Pieces, static_cast<off_t>(Splice->End), TotalLength(Pieces), Next);
            Pieces = std::move(Next);
            Edited = true;
        }
        return Edited ? TEditStep::Go : TEditStep::Unchanged;
    }

private:
    LPCSTR AppName;
    std::span<const TProfileKey> Keys;
};

} // namespace

BOOL WritePrivateProfileKeys(LPCSTR AppName, std::span<const TProfileKey> Keys, LPCSTR FileName) {
    ClearWriteReport();
    // Every name and value is checked before the file is touched, so one bad key refuses the whole
    // call.
    if (!AppName || !FileName || HoldsLineBreak(AppName))
        return FALSE;
    for (const TProfileKey& Key : Keys)
        if (!Key.KeyName || HoldsLineBreak(Key.KeyName) || HoldsLineBreak(Key.String))
            return FALSE;
    std::optional<std::string> Path = ResolveWindowsPath(FileName);
    if (!Path)
        return FALSE;
    TKeysSteps Steps(FileName, *Path, AppName, Keys);
    return RunProfileEdit(Steps);
}
