/*
 * Turns an opened scene document into indented JSON for inspection: the header, the slides with
 * their light, objects and sounds, the slide show's audio files and a summary of the resource
 * manager. InspectDocumentJson runs the writers in that order into one string stream, while a
 * scope keeps the document's resource manager current. WriteObject writes the fields shared by the
 * object and sound families itself and leaves class-specific fields to the writers from the
 * SceneJson headers. Text goes through JsonString or JsonEscape.
 */
#include "tools/scene/SceneJson.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/crt/Guid.h"
#include "platform/crt/WideString.h"
#include "platform/math/Vector.h"
#include "render/resources/FileLink.h"
#include "player/SlideContainer.h"
#include "player/SoundObjects.h"
#include "render/resources/DocResManagerSummary.h"
#include "objectmodel/ClassRegistry.h"
#include "render/objects/ABObjConstructor.h"
#include "render/scene/PictureScene.h"
#include "tests/support/DocumentSummaryClasses.h"
#include "tools/scene/SceneJsonEffectObjects.h"
#include "tools/scene/SceneJsonGenerators.h"
#include "tools/scene/SceneJsonLights.h"
#include "tools/scene/SceneJsonMeshObjects.h"
#include "tools/scene/SceneJsonParticleSystems.h"
#include "tools/scene/SceneJsonParticles.h"

namespace {

// Writes `items` as a JSON array, one element per line.
template <class Items, class WriteItem>
void WriteArray(std::ostringstream& out, const Items& items, WriteItem writeItem)
{
    // An empty range gives [] on the same line. Otherwise each item sits on its own line, four
    // spaces in, with the closing bracket two spaces in, for example [\n    a,\n    b\n  ].
    if (items.empty()) {
        out << "[]";
        return;
    }
    out << "[\n";
    bool first = true;
    for (const auto& item : items) {
        out << (first ? "" : ",\n") << "    ";
        writeItem(item);
        first = false;
    }
    out << "\n  ]";
}

// The class name the document stores for an object; empty for one whose
// class was never registered.
template <class T>
std::string StoredClass(const T& object)
{
    // The name comes from the object's dynamic type through typeid, so a derived object reports
    // its own class rather than T's.
    return "\"" + JsonEscape(crt::ToUtf8(kxi_string(StoredClassNameOf(typeid(object))))) + "\"";
}

// A scene object: its class, and for objects of the object family their
// name, GUID, depth and timeline; a sound adds its volume, pan and the
// length of its sound (hundredths of a second; 0 when it cannot play).
void WriteObject(std::ostringstream& out, const DS_IOF_Item& item)
{
    out << "{\"class\": " << StoredClass(item);
    // An item can pass both casts, and then both groups of fields are written. The field writers
    // below are called for every item.
    if (const auto* object = dynamic_cast<const DS_ABObj_Constructor*>(&item)) {
        out << ", \"name\": " << JsonString(object->name) << ", \"guid\": \"" << crt::FormatGuid(object->guid)
            << "\", \"depth\": " << object->depth.value << ", \"timeline\": {\"selector\": "
            << object->timing.Selector() << ", \"flags\": " << object->timing.flags
            << ", \"clock_mode\": " << object->timing.clockMode.value << ", \"class\": ";
        // With no current timeline the class is null and no timeline details follow.
        if (const KXI_Timing* timeline = object->timing.CurrentTimeline()) {
            out << StoredClass(*timeline);
            WriteTimelineDetails(out, *timeline);
        } else {
            out << "null";
        }
        // Closes the timeline object before the particle-system details, which belong to the
        // object itself.
        out << "}";
        WriteParticleSystemDetails(out, item);
    }
    if (const auto* sound = dynamic_cast<const DS_Sound_Ctrl*>(&item)) {
        out << ", \"volume\": " << sound->volume.value << ", \"pan\": " << sound->pan.value
            << ", \"length\": " << sound->MeasureLength();
    }
    WriteGeneratorFields(out, item);
    WriteParticleFields(out, item);
    WriteImageEffectFields(out, item);
    WriteMeshObjectFields(out, item);
    WriteSpriteObjectFields(out, item);
    WriteEffectObjectFields(out, item);
    out << "}";
}

void WriteObjects(std::ostringstream& out, const DS_SlideContainer::StoredList& items)
{
    // Unlike WriteArray, this puts items six spaces in and the closing bracket four, matching
    // their depth inside a slide.
    if (items.empty()) {
        out << "[]";
        return;
    }
    out << "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i ? ",\n      " : "\n      ");
        WriteObject(out, *items[i]);
    }
    out << "\n    ]";
}

void WriteSlides(std::ostringstream& out, const DS_SlideShowBase& slideShow)
{
    // Slides are listed only for an InspectionSlideShow; any other slide show gives [].
    const auto* inspected = dynamic_cast<const InspectionSlideShow*>(&slideShow);
    if (!inspected) {
        out << "[]";
        return;
    }
    WriteArray(out, inspected->slides, [&](const InspectionSlideShow::Slide& slide) {
        out << "{\"class\": " << JsonString(slide.className) << ", \"version\": " << slide.version;
        // A slide whose object is not a slide container keeps only its class and version.
        if (const auto* container = dynamic_cast<const DS_SlideContainer*>(slide.object.get())) {
            out << ", \"light\": ";
            if (const DS_2D_Light* light = container->PictureScene()) {
                out << StoredClass(*light);
                WriteLightParams(out, *light);
            } else {
                out << "null";
            }
            out << ", \"objects\": ";
            WriteObjects(out, container->StoredObjects());
            out << ", \"sounds\": ";
            WriteObjects(out, container->StoredSounds());
        }
        out << "}";
    });
}

void WriteAudio(std::ostringstream& out, const DS_SlideShowBase& slideShow)
{
    // One entry per audio file: its name, the name of its data and that data's size in bytes.
    WriteArray(out, slideShow.AudioFiles(), [&](const DS_SafePtr<DS_AudioFile>& file) {
        out << "{\"name\": " << JsonString(file->m_name) << ", \"source\": " << JsonString(file->m_data.Name())
            << ", \"bytes\": " << file->m_data.Size() << "}";
    });
}

void WriteResources(std::ostringstream& out, const DS_DocResManagerBase* manager)
{
    // The summary comes first. Without one, an InspectionResManager gives the counts of its
    // record's tables, and any other manager gives {}.
    if (const auto summary = SummarizeDocResManager(manager)) {
        out << DocResManagerSummaryJson(*summary);
        return;
    }
    const auto* inspected = dynamic_cast<const InspectionResManager*>(manager);
    if (!inspected) {
        out << "{}";
        return;
    }
    const DocResManagerRecord& record = inspected->record;
    out << "{\"version\": " << inspected->version << ", \"textureSets\": " << record.textureSetRecords.size()
        << ", \"textureSetValues\": " << record.textureSetValues.size()
        << ", \"storedResources\": " << record.storedResources.size()
        << ", \"guidTextures\": " << record.guidTextures.size()
        << ", \"animatedPictures\": " << record.frames.size() << "}";
}

} // namespace

std::string JsonEscape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20) {
            // Eight bytes hold the six characters of the escape and its terminator.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string InspectDocumentJson(const SceneDocument& document)
{
    std::ostringstream out;
    // The objects' fields may look up what the document keeps for them.
    CurrentDocResManagerScope current(document.ResManager());
    // The header written is the constant kDocumentHeader, not text read from the document.
    out << "{\n  \"header\": " << JsonString(kDocumentHeader) << ",\n  \"slides\": ";
    WriteSlides(out, *document.SlideShow());
    out << ",\n  \"audio\": ";
    WriteAudio(out, *document.SlideShow());
    out << ",\n  \"resources\": ";
    WriteResources(out, document.ResManager());
    out << "\n}\n";
    return out.str();
}

std::string JsonString(const kxi_string& text)
{
    return "\"" + JsonEscape(crt::ToUtf8(text)) + "\"";
}

std::string JsonLink(const DS_FileLink3& link)
{
    // A link becomes an object with its escaped path and its numeric id.
    return "{\"path\": " + JsonString(link.Path()) + ", \"id\": " + std::to_string(link.Id()) + "}";
}

std::string JsonNumber(float value)
{
    // JSON has no NaN or infinity, so those values become null.
    if (!std::isfinite(value))
        return "null";
    std::ostringstream text;
    // Default stream formatting of six significant digits: 0.1f gives 0.1 and 1234567 gives
    // 1.23457e+06.
    text << value;
    return text.str();
}

std::string JsonPoint(const math::Vec3& point)
{
    std::ostringstream out;
    // Components go straight to the stream with the same default six significant digits.
    out << "[" << point.x << ", " << point.y << ", " << point.z << "]";
    return out.str();
}
