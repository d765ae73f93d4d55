#include "player/SlideShow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "objectmodel/DocumentError.h"
#include "particles/generators/GeneratorClasses.h"
#include "particles/engine/ParticleEngineClasses.h"
#include "effects/EffectClasses.h"
#include "objects/ObjectClasses.h"
#include "particles/systems/ParticleSystemClasses.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Texture.h"
#include "platform/picture/Image.h"
#include "player/SoundObjects.h"
#include "render/resources/DocResManager.h"
#include "render/resources/PictureBudget.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/StoredPictures.h"

namespace {

std::unique_ptr<DS_SlideShowBase> MakeSlideShow()
{
    return std::make_unique<DS_SlideShow_Light>();
}

float Clamp01(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

std::uint32_t BackBufferWidth(const gfx::Device& device)
{
    gfx::SurfaceDesc desc;
    if (device.GetBackBufferDesc(&desc) != gfx::kOk)
        return 0;
    return desc.width;
}

} // namespace

void InstallPlayerDocumentClasses()
{
    InstallSlideShowClass(&MakeSlideShow);
    InstallRenderDocResManager();
    RegisterSlideContainerClass();
    RegisterSoundClasses();
    RegisterGeneratorClasses();
    RegisterParticleEngineClasses();
    RegisterEffectClasses();
    RegisterParticleSystemClasses();
    RegisterObjectClasses();
}

DS_SlideShow_Light::DS_SlideShow_Light() = default;

DS_SlideShow_Light::~DS_SlideShow_Light()
{
    m_transition.reset();
    // A context freed here must not stay the thread's current one.
    if (m_renderContext && g_RenderContextTls == m_renderContext.get())
        g_RenderContextTls = nullptr;
    m_renderContext = nullptr;
    m_currentSlide = nullptr;
    m_slides.clear();
}

void DS_SlideShow_Light::ReadSlide(ArchiveReader ar)
{
    m_slides.emplace_back(ReadSlideContainer(ar).release());
}

void DS_SlideShow_Light::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    ar->WriteVersion(static_cast<std::int32_t>(m_slides.size()));
    for (const auto& slide : m_slides)
        slide->Save(ar);
    ar->WriteVersion(static_cast<std::int32_t>(AudioFiles().size()));
    for (const auto& file : AudioFiles())
        WriteAudioFile(ar, *file);
}

int DS_SlideShow_Light::CurrentIndex() const
{
    for (std::size_t i = 0; i < m_slides.size(); ++i) {
        if (m_slides[i].SharesBlockWith(m_currentSlide) && m_currentSlide)
            return static_cast<int>(i);
    }
    return -1;
}

float DS_SlideShow_Light::ComputeCoverFactor(float e, float fadeIn, float hold, float fadeOut, int mode)
{
    if (fadeIn > e)
        return Clamp01((fadeIn - e) / fadeIn);
    if (mode != DS_SlideContainer::kModeStays && e > fadeIn + hold)
        return Clamp01((e - (fadeIn + hold)) / fadeOut);
    return 0.0f;
}

void DS_SlideShow_Light::Update(double t)
{
    if (m_slides.empty())
        return;
    // A show asked to start once its first slide's pictures are in stays
    // unstarted (its frames black) until they are.
    if (!m_started && !FirstSlideLoaded())
        return;
    // A show whose start could not make its black quad (no device yet)
    // starts again once a device exists. Without any device the show runs
    // on, undrawn.
    if (!m_started || (!m_transition && GetResourceDevice()))
        Start(t);
    else if (m_slides.size() >= 2)
        Advance(t);
    if (m_currentSlide)
        m_currentSlide->Update(t - m_slideStart);
}

void DS_SlideShow_Light::StartOnceFirstSlideIsLoaded()
{
    if (!m_started)
        m_firstSlide = FirstSlide::ToLoad;
}

bool DS_SlideShow_Light::FirstSlideLoaded()
{
    if (m_firstSlide == FirstSlide::MadeAtStart)
        return true;
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager || !GetResourceDevice())
        return true; // nothing is uploaded without a device: the start decides
    StoredPictures& pictures = manager->Pictures();
    if (m_firstSlide == FirstSlide::ToLoad) {
        m_firstSlide = FirstSlide::Loading;
        pictures.BeginLoadingAhead(m_slides.front().get(), StoredPictures::AheadOf::FirstSlide);
    }
    // Where no worker could be started, the start makes them resident on
    // this thread, as without workers it always does.
    if (!pictures.LoadAhead(kLoadAheadPerFrame) && pictures.WorkersLoadAhead())
        return false;
    // In place (or made at the start): nothing more to wait for.
    m_firstSlide = FirstSlide::MadeAtStart;
    return true;
}

void DS_SlideShow_Light::Start(double t)
{
    m_started = true;
    m_currentSlide = m_slides.front();
    m_slideStart = t - (m_currentSlide ? double(m_currentSlide->fadeIn.value) : 0.0);
    SwitchSlide();
    MakeTransition();
}

void DS_SlideShow_Light::MakeTransition()
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    auto transition = std::make_unique<ScreenQuad>();
    QuadVertices quad;
    GetTargetQuad(quad);
    if (!transition->SetQuadAndColor(*device, quad, 0x00000000u))
        return;
    m_transition = std::move(transition);
}

void DS_SlideShow_Light::Advance(double t)
{
    if (!m_currentSlide)
        return;
    // The timings of the slide on screen at the start of this call; they
    // stay in force for the cover factor even when the slide changes now.
    const DS_SlideContainer& left = *m_currentSlide;
    const float fadeIn = left.fadeIn.value;
    const float fadeOut = left.fadeOut.value;
    const float hold = left.hold.value;
    const int mode = left.mode.value;

    if (mode != DS_SlideContainer::kModeStays && static_cast<float>(t - m_slideStart) > fadeIn + fadeOut + hold) {
        m_currentSlide->EnableSounds(false);
        m_currentSlide->ReleaseRenderTargets();
        m_currentSlide = m_slides[static_cast<std::size_t>(m_nextIndex)];
        m_slideStart = t;
        m_nextIndex = m_nextIndex + 1 < static_cast<int>(m_slides.size()) ? m_nextIndex + 1 : 0;
        SwitchSlide();
    }
    m_coverFactor = ComputeCoverFactor(static_cast<float>(t - m_slideStart), fadeIn, hold, fadeOut, mode);
    if (m_transition)
        m_transition->SetCornerAlphas(m_coverFactor, m_coverFactor, m_coverFactor, m_coverFactor);
}

void DS_SlideShow_Light::SwitchSlide()
{
    if (!m_currentSlide)
        return;
    // The entered slide's pictures are all in place before it draws. The
    // slide left gives back first what neither the entered one nor the one
    // after it uses, so that a picture both show is not decoded again to be
    // loaded ahead; the next slide's are kept only where they fit beside
    // the entered one's, else the two are never resident together.
    DS_DocResManager* manager = CurrentDocResManager();
    const DS_SlideContainer* next = SlideAhead();
    if (manager) {
        StoredPictures& pictures = manager->Pictures();
        pictures.CheckFirstUsesAgainst(ResidentPictureLimit(*manager));
        const bool keepNext = next && FitBothAtOnce(*manager, m_currentSlide.get(), next);
        pictures.KeepResidentOnly(m_currentSlide.get(), keepNext ? next : nullptr);
        pictures.MakeResident(m_currentSlide.get());
    }
    if (const gfx::Device* device = GetResourceDevice(); device && BackBufferWidth(*device) != 0) {
        QuadVertices quad;
        quad.FillTarget(*device);
        m_currentSlide->SetViewQuad(quad);
    }
    if (DS_2D_Light* light = m_currentSlide->PictureScene())
        light->SetCameraAnimated(true);
    m_currentSlide->RestartObjects();
    m_currentSlide->EnableSounds(true);
    m_trimPending = true;
    // Loading ahead for the slide after this one begins once this one's
    // first frame is presented: that frame draws its objects for the first
    // time, and neither storage made beside it nor workers decoding beside
    // it may make it later.
    m_ahead = Ahead::AfterFirstFrame;
}

void DS_SlideShow_Light::BeginLoadingAhead()
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    const DS_SlideContainer* next = SlideAhead();
    // Pictures that do not fit beside those on screen wait for the switch
    // to their slide.
    if (next && !FitsBesideCurrent(*manager, next))
        next = nullptr;
    manager->Pictures().BeginLoadingAhead(next);
}

std::uint64_t DS_SlideShow_Light::ResidentPictureLimit(const DS_DocResManager& manager)
{
    const std::uint64_t budget = DocumentPictureBudget();
    return budget - std::min(budget, manager.ModulePictureBytes());
}

bool DS_SlideShow_Light::FitsBesideCurrent(DS_DocResManager& manager, const DS_SlideContainer* next)
{
    const StoredPictures& pictures = manager.Pictures();
    return pictures.ResidentBytes() + pictures.MissingBytesFor(next) <= ResidentPictureLimit(manager);
}

bool DS_SlideShow_Light::FitBothAtOnce(DS_DocResManager& manager, const DS_SlideContainer* current,
                                       const DS_SlideContainer* next)
{
    return manager.Pictures().BytesUsedBy(current, next) <= ResidentPictureLimit(manager);
}

void DS_SlideShow_Light::CheckSlidePictures() const
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    const std::uint64_t limit = DocumentPictureBudget();
    for (std::size_t i = 0; i < m_slides.size(); ++i) {
        const DS_SlideContainer* slide = m_slides[i].get();
        if (!slide)
            continue;
        const std::uint64_t bytes = manager->ModulePictureBytes() + manager->Pictures().BytesUsedBy(slide);
        if (bytes <= limit)
            continue;
        throw DS_Error(crt::FromUtf8("the pictures of slide " + std::to_string(i + 1) + " (\"") +
                       slide->name.value +
                       crt::FromUtf8("\") take " + PictureBudgetText(bytes) + " decoded, more than the " +
                                     PictureBudgetText(limit) + " the pictures shown at once may take"));
    }
}

DS_SlideContainer* DS_SlideShow_Light::SlideAhead() const
{
    // A show of one slide and a slide that stays never switch.
    if (m_slides.size() < 2 || !m_currentSlide || m_currentSlide->mode.value == DS_SlideContainer::kModeStays)
        return nullptr;
    const auto& next = m_slides[static_cast<std::size_t>(m_nextIndex)];
    return next.get() != m_currentSlide.get() ? next.get() : nullptr;
}

void DS_SlideShow_Light::LoadAhead()
{
    if (m_firstSlide == FirstSlide::Loading) {
        FirstSlideLoaded();
        return;
    }
    switch (m_ahead) {
    case Ahead::AfterFirstFrame:
        return;
    case Ahead::Begins:
        // Giving back storage, ordering new and starting the workers are
        // this gap's work.
        m_ahead = Ahead::Runs;
        BeginLoadingAhead();
        return;
    case Ahead::Runs:
        break;
    }
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->Pictures().LoadAhead(kLoadAheadPerFrame);
    MakeRenderTargetAhead();
}

void DS_SlideShow_Light::MakeRenderTargetAhead()
{
    DS_DocResManager* manager = CurrentDocResManager();
    DS_SlideContainer* next = SlideAhead();
    if (!manager || !next || !GetResourceDevice())
        return;
    // The pair the slide's frame draws through first, then its objects' own.
    if (next->MakeRenderTargetAhead())
        return;
    const std::vector<gfx::Texture*> targets = manager->Losables().RenderTargetsWithoutStorageOf(next);
    if (!targets.empty())
        targets.front()->GlName();
}

void DS_SlideShow_Light::GetTargetQuad(QuadVertices& out) const
{
    out = QuadVertices();
    if (const gfx::Device* device = GetResourceDevice())
        out.FillTarget(*device);
}

void DS_SlideShow_Light::Render(bool perMonitor)
{
    DS_2D_Light* light = m_currentSlide ? m_currentSlide->PictureScene() : nullptr;
    if (!light) {
        // Nothing to show: a black frame rather than whatever the target held.
        if (gfx::Device* device = GetResourceDevice())
            device->Clear(0, nullptr, gfx::ClearFlags::Target, gfx::kOpaqueBlack, 1.0f, 0);
        return;
    }
    m_currentSlide->RenderScene(perMonitor);
    m_currentSlide->DrawBars(perMonitor);
    if (m_transition)
        light->DrawColorQuad(m_transition.get());
    TrimStorageAfterSwitch();
    if (m_ahead == Ahead::AfterFirstFrame)
        m_ahead = Ahead::Begins;
}

void DS_SlideShow_Light::TrimStorageAfterSwitch()
{
    if (!m_trimPending)
        return;
    m_trimPending = false;
    if (gfx::Device* device = GetResourceDevice())
        device->TrimRenderTargetPool(kPooledAfterSwitch);
}

void DS_SlideShow_Light::OnLostDevice()
{
    for (const auto& slide : m_slides) {
        if (slide)
            slide->OnLostDevice();
    }
}

void DS_SlideShow_Light::OnResetDevice(int)
{
    if (m_currentSlide && m_currentSlide->PictureScene())
        m_currentSlide->PictureScene()->OnResetDevice();
}

void DS_SlideShow_Light::SetRenderContext(RenderContext* context)
{
    m_renderContext = DS_SafePtr<RenderContext>(context);
    MakeRenderContextCurrent(m_renderContext.get());
}
