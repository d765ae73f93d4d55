#pragma once
// DS_SlideShow_Light: the root of a scene document. It shows one slide at a
// time in document order, wrapping to the first, and covers the picture
// with a black full-target quad whose opacity follows the current slide's
// fades.
//
// Timing of a slide (fade-in Fi, hold H, fade-out Fo, seconds from the
// slide's start): covered (Fi - e) / Fi while fading in, clear while held,
// (e - (Fi + H)) / Fo while fading out; the next slide starts when
// Fi + H + Fo have passed. The first slide starts past its fade-in. A slide
// of mode 1 fades in and stays; a show of one slide never fades or
// switches. The cover factor is kept within 0..1 whatever the stored
// timings (a zero or negative fade never overshoots into wrap-around), and
// a show without slides draws black frames.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "objectmodel/DocumentClasses.h"
#include "objectmodel/SafePtr.h"
#include "player/SlideContainer.h"
#include "render/resources/QuadVertices.h"
#include "render/view/RenderContext.h"
#include "render/quads/ScreenQuad.h"

class DS_DocResManager;

class DS_SlideShow_Light : public DS_SlideShowBase {
public:
    static constexpr std::u16string_view kClassName = u"DS_SlideShow_Light";
    static constexpr std::int32_t kStoredVersion = 1;

    DS_SlideShow_Light();
    ~DS_SlideShow_Light() override;
    DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
    DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;

    // ---- DS_SlideShowBase
    void ReadSlide(ArchiveReader ar) override;
    void Save(ArchiveWriter ar) const override;

    // ---- the show as the player drives it
    // Advances the show to absolute time `t` (seconds). The show keeps the
    // absolute time in double, so that a player running for weeks still
    // hands each slide its own time (from 0 at its start) with the
    // precision of a frame step, also a slide that stays for good.
    virtual void Update(double t);
    // Draws the current slide and the transition; `perMonitor` for a pass
    // inside one monitor of several.
    virtual void Render(bool perMonitor);
    virtual void OnLostDevice();
    virtual void OnResetDevice(int argument);
    // The current slide gets the back-buffer view; its camera, objects and
    // sounds restart.
    virtual void SwitchSlide();
    // Refuses (DS_Error naming the slide) a show with a slide whose
    // pictures, with those resident throughout, take more than the picture
    // budget. Run once the slides are set up (their pictures are known then)
    // and before the first frame decodes any.
    void CheckSlidePictures() const;
    // Between frames: uploads a slice of the next slide's pictures, which
    // the picture workers decode while the current slide holds, and makes
    // the storage of one render target its objects draw into, so that the
    // slide's first frame finds them made. Loading ahead begins in the gap
    // after the first frame of the slide on screen.
    void LoadAhead();
    // A quad over the whole back buffer.
    virtual void GetTargetQuad(QuadVertices& out) const;
    // From now on the show starts only once its first slide's pictures are
    // in place: they are decoded on picture workers and uploaded a slice at
    // a time in Update and LoadAhead, and frames are black until then; the
    // first slide's time begins with its first frame. Without it the first
    // Update makes them resident at once, waiting for their decoding, as a
    // render of a given moment needs. A player that must answer between
    // frames (a hide, a display change, an exit) asks for this.
    void StartOnceFirstSlideIsLoaded();

    // The scene's render context: owned by the show from now on and made
    // the thread's current one.
    void SetRenderContext(RenderContext* context);
    RenderContext* GetRenderContext() const { return m_renderContext.get(); }

    // ---- state, for the player and tests
    std::vector<DS_SafePtr<DS_SlideContainer>>& Slides() { return m_slides; }
    const std::vector<DS_SafePtr<DS_SlideContainer>>& Slides() const { return m_slides; }
    DS_SlideContainer* CurrentSlide() const { return m_currentSlide.get(); }
    // Index of the current slide in Slides(), or -1.
    int CurrentIndex() const;
    int NextIndex() const { return m_nextIndex; }
    double SlideStart() const { return m_slideStart; }
    // The cover factor the transition shows now (0 clear, 1 black).
    float CoverFactor() const { return m_coverFactor; }
    const ScreenQuad* Transition() const { return m_transition.get(); }

    // Cover factor at slide time `e` of a slide with these timings, within
    // 0..1.
    static float ComputeCoverFactor(float e, float fadeIn, float hold, float fadeOut, int mode);

    // What the device's pool of render-target storage keeps once a slide
    // that was entered has drawn its first frame: the storage the slide
    // left behind has served the new one by then; the rest, beyond this,
    // is freed so that idle storage stays small.
    static constexpr std::size_t kPooledAfterSwitch = std::size_t(32) << 20;

    // How long LoadAhead uploads at most between two frames.
    static constexpr std::chrono::microseconds kLoadAheadPerFrame{4000};

private:
    // The slide that comes next and whose pictures load ahead, or null.
    DS_SlideContainer* SlideAhead() const;
    // What the document's own pictures may take at once: the budget less the
    // modules' pictures, which stay resident throughout.
    static std::uint64_t ResidentPictureLimit(const DS_DocResManager& manager);
    // Whether the pictures `next` still lacks fit beside those resident now.
    static bool FitsBesideCurrent(DS_DocResManager& manager, const DS_SlideContainer* next);
    // Whether the pictures of both slides fit at once.
    static bool FitBothAtOnce(DS_DocResManager& manager, const DS_SlideContainer* current,
                              const DS_SlideContainer* next);
    // Starts loading the next slide's pictures ahead, where they fit.
    void BeginLoadingAhead();
    // Whether the show may start: its first slide's pictures are in place,
    // or it was not asked to wait for them. Uploads what is ready meanwhile.
    bool FirstSlideLoaded();
    void Start(double t);
    void Advance(double t);
    void MakeTransition();
    void TrimStorageAfterSwitch();
    // Makes one render target of the next slide, or the storage of one that
    // has none: its picture scene's pair, then its objects' targets. Storage
    // is made (and zero-filled by a software rasteriser) one target per gap
    // between frames, never a slide's worth.
    void MakeRenderTargetAhead();

    DS_SafePtr<DS_SlideContainer> m_currentSlide;
    std::vector<DS_SafePtr<DS_SlideContainer>> m_slides;
    double m_slideStart = 0.0;
    int m_nextIndex = 1;
    std::unique_ptr<ScreenQuad> m_transition;
    DS_SafePtr<RenderContext> m_renderContext;
    float m_coverFactor = 0.0f;
    bool m_started = false;
    // A slide was entered and has not drawn yet: the pool is trimmed once it has.
    bool m_trimPending = false;
    // Where loading ahead for the slide after the one on screen stands: it
    // waits for that one's first frame, begins in the gap after it, then runs.
    enum class Ahead { AfterFirstFrame, Begins, Runs };
    Ahead m_ahead = Ahead::AfterFirstFrame;
    // Where the first slide's pictures stand before the show starts.
    enum class FirstSlide { MadeAtStart, ToLoad, Loading };
    FirstSlide m_firstSlide = FirstSlide::MadeAtStart;
};

// Installs the player's document classes: the slide show (this file), the
// render layer's resource manager, and the slide registry's class. Every
// program that opens a scene document for playing calls it first.
void InstallPlayerDocumentClasses();
