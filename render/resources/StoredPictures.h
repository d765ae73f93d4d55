#pragma once
// The pictures a document stores, resident only while a slide that uses them
// is on screen or next.
//
// Each stored picture becomes a texture at once, sized from its header (the
// size and format a load gives it) but without storage: every object that
// fetches it gets the same texture object and the same sizes as from a load
// that decodes everything first. Its pixels come when it is first used
// (gfx::TextureContents), or earlier, when the slide that uses it is about to
// show: the pictures of the slide on screen are made before it draws, those
// of the next slide are decoded on the picture workers (one at least) while
// the current one holds, their storage made on the device's storage thread
// where no storage given back fits, and uploaded a slice of rows at a time
// between frames, in every format (block-compressed pictures come decoded
// from their worker as well, so that a slice only copies rows); once
// uploaded, the decoded image is freed on a thread of its own. A picture
// that neither the slide on screen nor the next one uses gives its storage
// back; its texture stays and is filled again before its slide next shows.
//
// Which slides use a picture is recorded when its texture is handed out (the
// thread's LosableOwner: the slide being initialised, updated or drawn). A
// picture handed out outside any slide stays resident once it is made.
//
// A picture whose header states one its decoder refuses (too large, say)
// can never show: it gets no texture and counts nothing, and the reason is
// logged once, when it is added. A picture whose header was fine but whose
// data fails when it is decoded, or whose texture takes none of it (no
// storage could be made for it), leaves its texture failed (the device draws
// it as no texture); the failure is logged once and the show goes on. One
// that a worker gave up (memory ran out on the worker, or no worker is left
// to come to it) is decoded once on the thread that uploads it instead.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/crt/SharedBytes.h"
#include "platform/gfx/Texture.h"
#include "render/resources/DocResManagerLosables.h"
#include "render/resources/ResourceLoading.h"

class PreparedPictures;
class ReleaseQueue;
class StoredPicture;

class StoredPictures {
public:
    StoredPictures();
    ~StoredPictures();
    StoredPictures(const StoredPictures&) = delete;
    StoredPictures& operator=(const StoredPictures&) = delete;

    // The texture of picture `bytes` (a share in them is kept as long as the
    // picture), made without storage; an empty entry, with the reason
    // logged, when the header is not a picture's or states one its decoder
    // refuses.
    TextureRef Add(crt::SharedBytes bytes);

    // `texture` was handed to `user` (null: outside any slide). Textures
    // that are not stored pictures are not noted. Once play has begun
    // (CheckFirstUsesAgainst), a picture first handed to `user` that would
    // make what is resident exceed the limit is not: its texture is
    // withheld (it samples as a missing picture, without storage) until a
    // slide that uses it is made resident or loaded ahead, and the refusal
    // is reported once.
    void NoteUser(const gfx::Texture* texture, LosableOwner user);
    // From now on pictures first handed out are held to `limit` bytes
    // resident at once (gfx::Texture::HeldBytes).
    void CheckFirstUsesAgainst(std::uint64_t limit) { m_firstUseLimit = limit; }

    // Makes every picture that `slide` (or no slide) uses resident now, the
    // ones still missing decoded on the picture workers.
    void MakeResident(LosableOwner slide);
    // Whom pictures load ahead for: the slide after the one on screen,
    // decoded on workers behind the drawing thread so that no frame waits
    // for a decoder's time slice; or the first slide of a scene just read,
    // which starts once they are all in place (nothing of the scene is on
    // screen meanwhile), decoded on workers at the drawing thread's priority.
    enum class AheadOf { NextSlide, FirstSlide };
    // Starts decoding the pictures `slide` uses that are not resident, on
    // picture workers (one at least), and orders the storage no spare gives
    // them, once the spare storage they cannot take is given back;
    // LoadAhead uploads them. Null: nothing ahead.
    void BeginLoadingAhead(LosableOwner slide, AheadOf ahead = AheadOf::NextSlide);
    // Uploads what the workers have prepared for the slide ahead, for about
    // `budget` at most, once the storage ordered for it is all made; true
    // once everything ahead is resident or failed. A picture its worker gave
    // up is decoded here; none is waited for again once it has failed.
    bool LoadAhead(std::chrono::microseconds budget);
    // Whether storage ordered for a picture loading ahead is still being made.
    bool MakingStorageAhead() const;
    // Whether picture workers prepare what loads ahead; false where none
    // could be started: LoadAhead then uploads nothing that is missing, and
    // FinishLoadingAhead decodes it on this thread.
    bool WorkersLoadAhead() const;
    // Makes every picture loading ahead resident now, waiting for its
    // storage (the storage thread runs at the drawing thread's priority) and
    // for its worker, which is brought forward while it is waited for, or
    // decoding the picture here where it cannot be (PreparedPictures::Take):
    // what a switch does before the slide draws.
    void FinishLoadingAhead();
    // Gives back the storage of every picture that neither `current` nor
    // `next` uses and that some slide (and no unowned user) uses. Until the
    // next BeginLoadingAhead (or a MakeResident that has pictures to make),
    // pictures made resident or loaded ahead take that storage where they
    // are of the same size and format, instead of having new storage made
    // (and zero-filled by a software rasteriser).
    void KeepResidentOnly(LosableOwner current, LosableOwner next);

    // Test hook: every stored picture is made resident with the first slide
    // and none gives its storage back, as when a document's pictures were
    // all loaded with it; false restores following the slide.
    static void KeepEveryPictureResidentForTesting(bool every);

    // ---- inspection
    std::size_t Count() const { return m_pictures.size(); }
    std::size_t ResidentCount() const;
    // Pictures that hold an order of storage not yet taken: only pictures
    // loading ahead do.
    std::size_t StorageOrdersHeld() const;
    std::uint64_t ResidentBytes() const;
    // Bytes the textures of the pictures `slide` alone uses take (those some
    // other slide or no slide uses too are not counted).
    std::uint64_t BytesOnlyUsedBy(LosableOwner slide) const;
    // Bytes the textures of every picture resident while `slide` (and
    // `also`, when given) shows take: those they use and those handed out
    // outside any slide, each once. A texture counts what it holds with its
    // pixels (gfx::Texture::HeldBytes), as the pictures' headers are counted
    // at load (StoredPictureTextureBytes).
    std::uint64_t BytesUsedBy(LosableOwner slide, LosableOwner also = nullptr) const;
    // Of those, the bytes of the pictures not resident now.
    std::uint64_t MissingBytesFor(LosableOwner slide) const;
    // The slides that use the pictures, in no particular order.
    std::set<LosableOwner> Users() const;
    // How many pictures were decoded since this object was made.
    std::uint64_t DecodeCount() const;

private:
    struct Entry {
        gfx::Ref<gfx::Texture> texture;
        std::shared_ptr<StoredPicture> picture;
        std::set<LosableOwner> users;
        bool refusalReported = false;
        // Storage ordered for the picture while it loads ahead, where no
        // spare storage fitted: made on the device's storage thread so that
        // no frame makes (and zero-fills) it, and adopted by the texture
        // before its first slice is uploaded or at the switch. Dropped when
        // the picture leaves loading ahead without it (the slide on screen
        // first drew it and its texture made storage of its own, or its data
        // failed): made storage no texture takes is deleted.
        gfx::StorageOrder storage;
    };

    bool Uses(const Entry& entry, LosableOwner slide) const;
    // Whether handing `entry` to a new user keeps what is resident within
    // the limit for first uses, with the pictures loading ahead counted as
    // resident: they will be before long.
    bool FitsAsFirstUse(const Entry& entry) const;
    // Bytes of the pictures loading ahead that have no storage yet.
    std::uint64_t BytesLoadingAhead() const;
    void RefuseFirstUse(Entry& entry);
    std::vector<Entry*> MissingFor(LosableOwner slide);
    // Now: the caller waits for them; Soon: no frame waits for them, but
    // nothing is drawn until they are in place; Ahead: no frame waits for
    // them, and the slide on screen plays meanwhile.
    enum class Preparing { Now, Soon, Ahead };
    void StartPreparing(const std::vector<Entry*>& entries, Preparing preparing);
    // Returns the entries that took none.
    std::vector<Entry*> GiveSpareStorageTo(const std::vector<Entry*>& entries);
    void OrderStorageFor(const std::vector<Entry*>& entries);
    // The entry is no longer loading ahead: storage ordered for it and not
    // taken is dropped.
    static void LeaveLoadingAhead(Entry& entry);
    // Stops preparing: the pictures no longer take from the workers, which
    // are told to stop; nothing waits for those behind this thread.
    void LetPreparingGo();
    // Fills the entry's texture now; a failure is reported once, also one
    // where the texture got no storage to fill.
    static void FillNow(Entry& entry);
    // Gives the entry the storage ordered for it, waiting for it with
    // `wait`, otherwise only when it is made; false when it is still to come.
    static bool TakeOrderedStorage(Entry& entry, bool wait);

    std::vector<Entry> m_pictures;
    std::map<const gfx::Texture*, std::size_t> m_index;
    std::shared_ptr<PreparedPictures> m_preparing;
    // What LoadAhead still has to upload, in the order the workers prepare it.
    std::vector<Entry*> m_ahead;
    std::shared_ptr<std::uint64_t> m_decodes;
    // Where the pictures' decoded images are freed once uploaded.
    std::shared_ptr<ReleaseQueue> m_releases;
    // Storage given back at a switch, for the pictures entered or loaded ahead.
    std::vector<gfx::SpareStorage> m_spareStorage;
    std::optional<std::uint64_t> m_firstUseLimit;
};
