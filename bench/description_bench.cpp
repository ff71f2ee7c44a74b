// What reading a stored description and building a form from it costs per button.
//
// Each benchmark runs on forms of 1, 100, 1,000 and 10,000 buttons, and reports its time
// per button in the counter `per_button` (and buttons per second in items_per_second). If
// reading and building scale linearly, `per_button` stays flat as the form grows; a name
// lookup that walks a list makes it grow with the number of buttons.
//
//   Read       ReadDescription alone: bytes to a tree of stored objects.
//   ReadApply  ReadDescription, then ApplyDescription into a new form: what a start does.
//   Apply      ApplyDescription alone, from a tree read beforehand.
//   Free       Freeing the built form with its buttons.
//
// Only the step named is timed (manual timing around it); setting up and tearing down the
// rest happens outside the clock, so each row shows one step's cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/controls.h"
#include "toolkit/description_writer.h"
#include "toolkit/errors.h"

using namespace toolkit;

namespace {

// A form class whose published fields Button1..ButtonN are filled in code, N at run time.
// Field ButtonK assigns into Buttons[K-1]; every button's OnClick names ButtonClick.
class TBenchForm : public TForm {
 public:
  TBenchForm(TComponent* owner, const TClassInfo& info)
      : TForm(owner), Buttons(info.fields.size()), info_(info) {}

  const TClassInfo& ClassInfo() const override { return info_; }
  void ButtonClick(TObject*) { ++clicks_; }

  std::vector<TButton*> Buttons;

 private:
  const TClassInfo& info_;
  int clicks_ = 0;
};

constexpr const char* kFormClass = "TBenchForm";

std::string ButtonName(std::int64_t index) { return "Button" + std::to_string(index + 1); }

// The class description of a TBenchForm with `buttons` published button fields.
const TClassInfo& BenchFormClass(std::int64_t buttons) {
  static std::map<std::int64_t, std::unique_ptr<TClassInfo>> cache;
  auto& slot = cache[buttons];
  if (slot) return *slot;
  slot = std::make_unique<TClassInfo>();
  TClassInfo& info = *slot;
  info.name = kFormClass;
  info.parent = &TForm::StaticClass();
  const TClassInfo* self = &info;
  info.create = [self](TComponent* owner) -> TComponent* { return new TBenchForm(owner, *self); };
  info.fields.reserve(static_cast<std::size_t>(buttons));
  for (std::int64_t i = 0; i < buttons; ++i) {
    const auto index = static_cast<std::size_t>(i);
    info.fields.push_back({ButtonName(i), &TButton::StaticClass(),
                           [index](TComponent& form, TComponent* value) {
                             static_cast<TBenchForm&>(form).Buttons[index] = dynamic_cast<TButton*>(value);
                           },
                           [index](const TComponent& form) -> TComponent* {
                             return static_cast<const TBenchForm&>(form).Buttons[index];
                           }});
  }
  info.methods.push_back({"ButtonClick", static_cast<TMethodCode>(&TBenchForm::ButtonClick)});
  return info;
}

StoredProperty Integer(const std::string& name, std::int32_t value) {
  return {name, {SmallestIntegerKind(value), value, {}}, 0};
}
StoredProperty String(const std::string& name, const std::string& text) {
  return {name, {ValueKind::String, 0, text}, 0};
}
StoredProperty Ident(const std::string& name, const std::string& text) {
  return {name, {ValueKind::Ident, 0, text}, 0};
}

// The stored description of a TBenchForm holding `buttons` buttons laid out in a grid, each
// with the same properties as the real program's Button1.
const std::vector<std::uint8_t>& BenchDescription(std::int64_t buttons) {
  static std::map<std::int64_t, std::vector<std::uint8_t>> cache;
  auto& bytes = cache[buttons];
  if (!bytes.empty()) return bytes;
  StoredObject root;
  root.className = kFormClass;
  root.name = "BenchForm";
  root.properties = {Integer("Left", 0),
                     Integer("Top", 0),
                     Integer("Width", 1000),
                     Integer("Height", 800),
                     String("Caption", "Bench"),
                     Integer("ClientWidth", 1000),
                     Integer("ClientHeight", 800),
                     Integer("DesignTimePPI", 96),
                     ::toolkit::StoredProperty{"Scaled", {ValueKind::True, 0, {}}, 0}};
  root.children.reserve(static_cast<std::size_t>(buttons));
  for (std::int64_t i = 0; i < buttons; ++i) {
    StoredObject button;
    button.className = "TButton";
    button.name = ButtonName(i);
    button.properties = {Integer("Left", static_cast<std::int32_t>(i % 100) * 10),
                         Integer("Height", 31),
                         Integer("Top", static_cast<std::int32_t>(i / 100) * 8),
                         Integer("Width", 94),
                         String("Caption", button.name),
                         Ident("OnClick", "ButtonClick"),
                         Integer("TabOrder", static_cast<std::int32_t>(i))};
    root.children.push_back(std::move(button));
  }
  bytes = WriteDescription(root);
  return bytes;
}

const ClassRegistry& BenchClasses() {
  static const ClassRegistry registry = [] {
    ClassRegistry r;
    RegisterStandardClasses(r);
    return r;
  }();
  return registry;
}

StoredObject ReadBytes(const std::vector<std::uint8_t>& bytes) {
  return ReadDescription(kFormClass, bytes.data(), bytes.size());
}

std::unique_ptr<TBenchForm> NewForm(std::int64_t buttons) {
  return std::make_unique<TBenchForm>(nullptr, BenchFormClass(buttons));
}

// True when the form holds every button, each in its field; otherwise marks the run failed.
bool Check(benchmark::State& state, const TBenchForm& form, std::int64_t buttons) {
  const auto n = static_cast<std::size_t>(buttons);
  if (form.Controls().size() != n || form.Buttons.size() != n || form.Buttons.front() == nullptr ||
      form.Buttons.back() == nullptr || form.Buttons.back()->Name() != ButtonName(buttons - 1) ||
      !form.Buttons.back()->OnClick) {
    state.SkipWithError("the built form does not hold the buttons of its description");
    return false;
  }
  return true;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void Report(benchmark::State& state, std::int64_t buttons) {
  state.SetItemsProcessed(state.iterations() * buttons);
  state.SetComplexityN(buttons);
  // Seconds per button: buttons per second, inverted.
  state.counters["per_button"] =
      benchmark::Counter(static_cast<double>(buttons),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["buttons"] = static_cast<double>(buttons);
  state.counters["bytes"] = static_cast<double>(BenchDescription(buttons).size());
}

// Runs one benchmark body; a toolkit error ends the benchmark with its message instead of
// ending the program.
template <class Body>
void Guarded(benchmark::State& state, Body body) {
  try {
    body();
  } catch (const Exception& error) {
    state.SkipWithError(error.what());
  }
}

void Read(benchmark::State& state) {
  Guarded(state, [&] {
    const std::int64_t buttons = state.range(0);
    const auto& bytes = BenchDescription(buttons);
    for (auto _ : state) {
      const auto start = Clock::now();
      StoredObject root = ReadBytes(bytes);
      const auto stop = Clock::now();
      benchmark::DoNotOptimize(root);
      if (root.children.size() != static_cast<std::size_t>(buttons)) {
        state.SkipWithError("the read tree does not hold every button");
        return;
      }
      state.SetIterationTime(Seconds(start, stop));
    }
    Report(state, buttons);
  });
}

// Times building a form from its description; with `read`, reading the bytes is part of
// the timed step, otherwise the tree is read once beforehand.
void Build(benchmark::State& state, bool read) {
  Guarded(state, [&] {
    const std::int64_t buttons = state.range(0);
    const auto& bytes = BenchDescription(buttons);
    const StoredObject prepared = read ? StoredObject() : ReadBytes(bytes);
    for (auto _ : state) {
      const auto start = Clock::now();
      const StoredObject root = read ? ReadBytes(bytes) : StoredObject();
      auto form = NewForm(buttons);
      ApplyDescription(*form, read ? root : prepared, BenchClasses(), kFormClass);
      const auto stop = Clock::now();
      benchmark::DoNotOptimize(form.get());
      if (!Check(state, *form, buttons)) return;
      state.SetIterationTime(Seconds(start, stop));
    }
    Report(state, buttons);
  });
}

void ReadApply(benchmark::State& state) { Build(state, true); }
void Apply(benchmark::State& state) { Build(state, false); }

void Free(benchmark::State& state) {
  Guarded(state, [&] {
    const std::int64_t buttons = state.range(0);
    const StoredObject root = ReadBytes(BenchDescription(buttons));
    for (auto _ : state) {
      auto form = NewForm(buttons);
      ApplyDescription(*form, root, BenchClasses(), kFormClass);
      if (!Check(state, *form, buttons)) return;
      const auto start = Clock::now();
      form.reset();
      const auto stop = Clock::now();
      state.SetIterationTime(Seconds(start, stop));
    }
    Report(state, buttons);
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1, 100, 1000, 10000}) b->Arg(n);
  b->ArgName("buttons")->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity();
}

}  // namespace

BENCHMARK(Read)->Apply(Sizes);
BENCHMARK(ReadApply)->Apply(Sizes);
BENCHMARK(Apply)->Apply(Sizes);
BENCHMARK(Free)->Apply(Sizes);

BENCHMARK_MAIN();
