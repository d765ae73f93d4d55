/*
 * Turns a parsed effect description into per-parameter values and compiles one custom program per
 * pass of every technique at Create. It then drives drawing through Begin, BeginPass,
 * CommitChanges, EndPass and End. The setters change only the effect's own copies and mark them
 * dirty. Upload pushes them into the running pass's program and binds textures on the device.
 * Begin can snapshot the states the technique touches, and End restores them after returning the
 * device to the fixed-function pipeline. The device is reached through the first program, so once
 * it is gone the draw calls do nothing or return kInvalidCall.
 */
#include "platform/gfx/Effect.h"

#include <utility>

#include <algorithm>
#include <cstring>

namespace gfx {

// Values hold pointers into description_.parameters, which is already moved in at this point.
// Texture parameters get slots in declaration order, skipping value parameters: with Texture,
// float, Texture the textures take slots 0 and 1. Every value starts from its defaults and dirty.
Effect::Effect(EffectDescription description) : description_(std::move(description)) {
    std::uint32_t nextSlot = 0;
    for (const EffectParameter& parameter : description_.parameters) {
        Value value{&parameter, parameter.defaults, {}, 0, true};
        if (parameter.type == EffectParameterType::Texture) value.slot = nextSlot++;
        values_.push_back(std::move(value));
    }
}

namespace {

// Decides whether Create needs the shared 1 x 1 white texture.
bool HasWhiteDefault(const EffectDescription& description) {
    return std::any_of(description.parameters.begin(), description.parameters.end(), [](const EffectParameter& p) {
        return p.type == EffectParameterType::Texture && p.textureDefault == EffectTextureDefault::OpaqueWhite;
    });
}

}  // namespace

HRESULT Effect::Create(Device& device, std::span<const std::uint8_t> bytes, Effect** out, std::string* errors,
                       std::span<const EffectInclude> includes) {
    std::string error;
    if (out) *out = nullptr;
    auto description = ParseEffectFile(bytes, error, includes);
    const auto textures = description ? std::count_if(description->parameters.begin(), description->parameters.end(),
                                                      [](const EffectParameter& p) { return p.type == EffectParameterType::Texture; })
                                      : 0;
    // Each texture parameter takes a slot of its own, so an effect with more texture parameters
    // than kMaxSamplers could not bind them all.
    if (description && textures > static_cast<long>(kMaxSamplers)) error = "effect has more textures than the device has slots";
    // A null `out` also fails here, with `errors` left empty when parsing succeeded.
    if (!description || !out || !error.empty()) {
        if (errors) *errors = error;
        return kInvalidCall;
    }
    // `*out` stays null on every early return below; the effect is handed over only at Detach.
    auto effect = Ref<Effect>::Adopt(new Effect(std::move(*description)));
    if (HasWhiteDefault(effect->description_)) {
        effect->opaqueWhite_ = CreateSolidTexture(device, 0xFFFFFFFFu);
        if (!effect->opaqueWhite_) {
            if (errors) *errors = "no texture for a white texture default";
            return kInvalidCall;
        }
    }
    // programs_ mirrors techniques and passes index for index, which PassProgram and BeginPass
    // rely on; a technique without passes gets an empty list.
    for (const EffectTechnique& technique : effect->description_.techniques) {
        auto& programs = effect->programs_.emplace_back();
        for (const EffectPass& pass : technique.passes) {
            ShaderProgram* program = nullptr;
            const HRESULT hr = device.CreateShaderProgram(effect->description_.VertexSource(pass),
                                                          effect->description_.FragmentSource(pass), &program, &error);
            // The first pass that fails to compile aborts Create, with its technique's name put
            // before the compiler log.
            if (FAILED(hr)) {
                if (errors) *errors = "technique " + technique.name + ": " + error;
                return hr;
            }
            programs.push_back(Ref<ShaderProgram>::Adopt(program));
        }
    }
    *out = effect.Detach();
    return kOk;
}

// Linear search by name; the first value with that name is the one found.
Effect::Value* Effect::Find(std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).Find(name));
}

const Effect::Value* Effect::Find(std::string_view name) const {
    for (const Value& value : values_)
        if (value.parameter->name == name) return &value;
    return nullptr;
}

// A texture set by the caller wins; an OpaqueWhite default falls back to the shared white texture;
// any other default yields null, which unbinds the slot.
Texture* Effect::BoundTexture(const Value& value) const {
    if (value.texture) return value.texture.Get();
    if (value.parameter->textureDefault == EffectTextureDefault::OpaqueWhite) return opaqueWhite_.Get();
    return nullptr;
}

std::vector<float> Effect::GetFloats(std::string_view name) const {
    const Value* value = Find(name);
    return value ? value->floats : std::vector<float>{};
}

Texture* Effect::GetTexture(std::string_view name) const {
    const Value* value = Find(name);
    // Reports only a texture the caller set, never the default that Upload would bind.
    return value ? value->texture.Get() : nullptr;
}

HRESULT Effect::SetTechnique(std::string_view name) {
    // On an unknown name technique_ keeps its value.
    for (std::size_t i = 0; i < description_.techniques.size(); ++i) {
        if (description_.techniques[i].name != name) continue;
        technique_ = i;
        return kOk;
    }
    return kInvalidCall;
}

HRESULT Effect::SetFloatArray(std::string_view name, const float* values, std::uint32_t count) {
    Value* value = Find(name);
    // A parameter with no floats, such as a texture, is rejected. Writing 2 floats into a 4-float
    // parameter changes only the first two, and extra floats are dropped.
    if (!value || !values || value->floats.empty()) return kInvalidCall;
    const std::uint32_t n = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(value->floats.size()));
    std::copy(values, values + n, value->floats.begin());
    value->dirty = true;
    return kOk;
}

HRESULT Effect::SetVector(std::string_view name, const math::Vec4& vector) {
    const float floats[4] = {vector.x, vector.y, vector.z, vector.w};
    // Always passes four floats, so the truncation in SetFloatArray fits the vector to the
    // parameter's size.
    return SetFloatArray(name, floats, 4);
}

HRESULT Effect::SetMatrix(std::string_view name, const math::Matrix& matrix) {
    Value* value = Find(name);
    if (!value || value->parameter->type != EffectParameterType::Mat4) return kInvalidCall;
    // Stored row by row in the layout that Upload copies back into a Matrix.
    std::memcpy(value->floats.data(), &matrix.m[0][0], sizeof matrix.m);
    value->dirty = true;
    return kOk;
}

HRESULT Effect::SetTexture(std::string_view name, Texture* texture) {
    Value* value = Find(name);
    // A Bound parameter samples whatever the caller put in its slot, so it keeps no texture of its
    // own.
    if (!value || value->parameter->type != EffectParameterType::Texture || SamplesCallersTexture(*value))
        return kInvalidCall;
    value->texture = Ref<Texture>(texture);
    value->dirty = true;
    return kOk;
}

void Effect::ReleaseTextures() {
    for (Value& value : values_) {
        if (!value.texture) continue;
        // Marking the value dirty makes the next Upload rebind the slot, either to the default or
        // to null.
        value.texture = nullptr;
        value.dirty = true;
    }
}

// Sends the parameters (all, or those changed since) to the program and binds
// the textures to their slots.
void Effect::Upload(ShaderProgram& program, bool all) {
    Device* device = LiveDevice();
    for (Value& value : values_) {
        if (!all && !value.dirty) continue;
        const EffectParameter& parameter = *value.parameter;
        // A texture parameter points its sampler at its slot. Only non-Bound parameters also set
        // the device's texture, leaving a Bound slot as the caller set it.
        switch (parameter.type) {
        case EffectParameterType::Texture:
            program.SetSampler(parameter.name, value.slot);
            if (device && !SamplesCallersTexture(value)) device->SetTexture(value.slot, BoundTexture(value));
            break;
        case EffectParameterType::Mat4: {
            math::Matrix matrix;
            std::memcpy(&matrix.m[0][0], value.floats.data(), sizeof matrix.m);
            program.SetMatrix(parameter.name, matrix);
            break;
        }
        default:
            program.SetFloats(parameter.name, value.floats.data(), static_cast<std::uint32_t>(value.floats.size()));
            break;
        }
        value.dirty = false;
    }
}

void Effect::SaveState() {
    Device* device = LiveDevice();
    saved_ = {};
    if (!device) return;
    // Saves every state named by any pass of the technique, so End can undo whatever pass ran; a
    // state the device will not report is skipped.
    for (const EffectPass& pass : description_.techniques[technique_].passes)
        for (const auto& [state, unused] : pass.states) {
            std::uint32_t current = 0;
            if (SUCCEEDED(device->GetRenderState(state, &current))) saved_.render.emplace_back(state, current);
        }
    for (const Value& value : values_) {
        if (value.parameter->type != EffectParameterType::Texture) continue;
        for (const auto& [state, unused] : value.parameter->samplerStates) {
            std::uint32_t current = 0;
            if (SUCCEEDED(device->GetSamplerState(value.slot, state, &current))) saved_.sampler.emplace_back(value.slot, state, current);
        }
        // Sampler states are saved for Bound parameters too, but not their textures, since the
        // effect never changes those.
        if (SamplesCallersTexture(value)) continue;
        Texture* current = nullptr;
        device->GetTexture(value.slot, &current);
        // GetTexture hands out a reference, which the Ref adopts instead of adding another.
        saved_.textures.emplace_back(value.slot, Ref<Texture>::Adopt(current));
    }
}

void Effect::RestoreState() {
    Device* device = LiveDevice();
    if (!device) return;
    // Restored in reverse, so a state set twice ends at its first value.
    for (auto it = saved_.render.rbegin(); it != saved_.render.rend(); ++it) device->SetRenderState(it->first, it->second);
    for (auto it = saved_.sampler.rbegin(); it != saved_.sampler.rend(); ++it)
        device->SetSamplerState(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
    // Textures are restored after the states; the slots are distinct, so their order does not
    // matter.
    for (const auto& [slot, texture] : saved_.textures) device->SetTexture(slot, texture.Get());
    saved_ = {};
}

HRESULT Effect::Begin(std::uint32_t* passes, std::uint32_t flags) {
    if (begun_ || !LiveDevice()) return kInvalidCall;
    begun_ = true;
    // Without saving, End still returns to the fixed-function pipeline but leaves states and
    // textures as the passes set them.
    saving_ = (flags & kEffectDoNotSaveState) == 0;
    if (saving_) SaveState();
    if (passes) *passes = static_cast<std::uint32_t>(description_.techniques[technique_].passes.size());
    return kOk;
}

HRESULT Effect::BeginPass(std::uint32_t pass) {
    Device* device = LiveDevice();
    // Only one pass may be active at a time; EndPass must come before the next BeginPass.
    if (!begun_ || activePass_ >= 0 || !device || pass >= programs_[technique_].size()) return kInvalidCall;
    activePass_ = static_cast<std::int32_t>(pass);
    for (const auto& [state, value] : description_.techniques[technique_].passes[pass].states) device->SetRenderState(state, value);
    for (const Value& value : values_)
        for (const auto& [state, setting] : value.parameter->samplerStates) device->SetSamplerState(value.slot, state, setting);
    ShaderProgram& program = PassProgram(pass);
    // Sends every value, not only the dirty ones, because each pass has its own program that may
    // not yet hold them.
    Upload(program, true);
    return device->SetShaderProgram(&program);
}

HRESULT Effect::CommitChanges() {
    if (activePass_ < 0) return kInvalidCall;
    // Sends only the values changed since the last Upload, to the program of the active pass.
    Upload(PassProgram(static_cast<std::uint32_t>(activePass_)), false);
    return kOk;
}

HRESULT Effect::EndPass() {
    if (activePass_ < 0) return kInvalidCall;
    // Leaves the program and states in place; the next BeginPass or End replaces them.
    activePass_ = -1;
    return kOk;
}

HRESULT Effect::End() {
    if (!begun_) return kInvalidCall;
    begun_ = false;
    activePass_ = -1;
    // The fixed-function pipeline comes back before the saved states are restored.
    if (Device* device = LiveDevice()) device->SetShaderProgram(nullptr);
    if (saving_) RestoreState();
    return kOk;
}

}  // namespace gfx
