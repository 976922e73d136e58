# Ferrolume: the two everyday commands are `make run` and `make test`.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build build-run deps configure bench bench-editor assets install-plugins clean format check-format check-math

# Where `make run` installs. Under the home folder that means the user's own folders: ~/.vst3,
# ~/.lv2, the VST3 presets in ~/.vst3/presets/Quorvane/Ferrolume, ~/.local/bin and, for the app's
# desktop entry and icon, ~/.local/share; under any other prefix, lib/vst3, lib/lv2,
# share/vst3/presets/Quorvane/Ferrolume, bin and share (cmake/Install.cmake).
PREFIX ?= $(HOME)
DEMO_DIR ?= out/demo
PRESETS_DIR ?= out/presets

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# What `make run` runs and installs, and nothing else: the plug-ins, the factory presets, the
# renderer, the editor's picture tool and the Standalone app (the tests and benchmarks are left to
# `make test` and `make bench`).
RUN_TARGETS = Ferrolume_VST3 Ferrolume_LV2 ferrolume_factory_presets ferrolume-render ferrolume-snapshot Ferrolume_Standalone

build-run: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target $(RUN_TARGETS)

run: install-plugins
	tools/run-demo.sh "$(BUILD_DIR)" "$(DEMO_DIR)" "$(PRESETS_DIR)"

# CMake's components: the bundles (replacing older copies whole), the factory presets beside the
# user's own (replacing only their own files), ferrolume-render, and the Standalone app as
# `ferrolume` with its desktop entry and icon.
install-plugins: build-run
	cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --component plugins
	cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --component presets
	cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --component tools
	cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --component app

# Editor tests need a display: without one, ctest runs inside a virtual X server.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

test: build
	cd $(BUILD_DIR) && $(XVFB) ctest --output-on-failure --parallel $(JOBS)
	@$(MAKE) --no-print-directory check-format

# The writers. Four checks compare with files committed under tests/, and each is also what
# makes its files again when a variable is set (or, for the last, given --write). A test run
# with such a variable compares nothing: it writes its file and then skips ("wrote ...: not a
# comparison"), and .ci/run clears the variables before anything runs. Run these only when what
# the files hold is meant to change, look at what they wrote and commit it:
#   make update-editor-pictures     tests/data/editor/juceN/*.png, the editor's pictures for the
#                                   JUCE major version N that the build uses
#                                   (FERROLUME_WRITE_EDITOR_PICTURES); EDITOR_PICTURES picks some
#                                   by their tests' names, e.g. EDITOR_PICTURES=on_binary_640
#   make update-render-reference    tests/data/render-reference.wav, ferrolume-render's output
#                                   (FERROLUME_REGENERATE_REFERENCE)
#   make update-saved-states        tests/data/saved-states/, the newest version listed in
#                                   tests/support/SavedStateFixtures.h (FERROLUME_WRITE_SAVED_STATES)
#   make update-windows-reference   tests/windows/linux-reference.txt, what the Windows module is
#                                   checked against (ferrolume_windows_reference --write)
EDITOR_PICTURES ?= *

.PHONY: update-editor-pictures update-render-reference update-saved-states update-windows-reference

update-editor-pictures: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target ferrolume_editor_tests
	FERROLUME_WRITE_EDITOR_PICTURES=1 $(XVFB) $(BUILD_DIR)/tests/editor/ferrolume_editor_tests \
		--gtest_filter='*EditorPictures.*/$(EDITOR_PICTURES)'

update-render-reference: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target ferrolume_tool_tests
	FERROLUME_REGENERATE_REFERENCE=1 $(BUILD_DIR)/tests/tools/ferrolume_tool_tests \
		--gtest_filter='RenderTool.MatchesTheCommittedReferenceRender'

update-saved-states: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target ferrolume_tests ferrolume_juce_host_tests
	FERROLUME_WRITE_SAVED_STATES=1 $(BUILD_DIR)/tests/ferrolume_tests --gtest_filter='SavedStates.*'
	FERROLUME_WRITE_SAVED_STATES=1 $(XVFB) $(BUILD_DIR)/tests/host/ferrolume_juce_host_tests \
		--gtest_filter='SavedVst3States.*'

update-windows-reference: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target ferrolume_windows_reference
	$(XVFB) $(BUILD_DIR)/tests/windows/ferrolume_windows_reference --write

# Our C++ in the code base's style (.clang-format), by clang-format 14, Debian 12's: `make format`
# rewrites it, `make check-format` (run by `make test`) fails on any file that is not formatted, and
# says so where clang-format 14 is missing (tools/check-format.sh).
FORMATTED = $(shell git ls-files 'source/*.cpp' 'source/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h')

format:
	@tools/check-format.sh --fix $(FORMATTED)

check-format:
	@tools/check-format.sh $(FORMATTED)

# The engine's figures (shipped form and plain form side by side), every block's time through
# settings changes (the tail and the slowest block), then Ferrolume next to peer
# plug-ins (Debian's calf-plugins), with a chart in out/bench/, then what an open editor costs.
bench: build
	@tools/install-deps.sh calf-plugins swh-lv2 invada-studio-plugins-lv2
	$(BUILD_DIR)/bench/ferrolume_bench --benchmark_counters_tabular=true
	$(BUILD_DIR)/tools/check-math/ferrolume-time-math
	mkdir -p out/bench
	$(BUILD_DIR)/bench/ferrolume_block_bench --times out/bench/block-times-pattern-change.txt
	$(BUILD_DIR)/bench/ferrolume_peer_bench --runs 7 --chart out/bench/peers.png
	$(MAKE) --no-print-directory bench-editor

# The editor open and idle at 640 and 1280 pixels: frame and tick times, and the processor time
# the process takes over EDITOR_IDLE_SECONDS, on a virtual display when there is no other.
EDITOR_IDLE_SECONDS ?= 20

bench-editor: build
	$(XVFB) $(BUILD_DIR)/bench/ferrolume_editor_bench --seconds $(EDITOR_IDLE_SECONDS)

# Every float of every domain of the engine's elementary functions against MPFR, and how many of
# them the C library's float functions round otherwise (for information).
check-math: build
	$(BUILD_DIR)/tools/check-math/ferrolume-check-math

# Re-renders the skin and the lever sprite from their scenes (the PNGs are committed).
assets:
	tools/render-assets.sh

clean:
	rm -rf $(BUILD_DIR)

# Windows: the VST3 module cross-built for 64-bit Windows with MinGW-w64 (the toolchain and the
# static image libraries come first), and its test host run under Wine on a virtual display.
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_DEPS_DIR ?= build-windows-deps
WINDOWS_JOBS ?= 1

.PHONY: windows test-windows

windows:
	tools/windows/install-toolchain.sh
	tools/windows/build-image-libs.sh "$(WINDOWS_DEPS_DIR)/prefix" "$(WINDOWS_DEPS_DIR)/work"
	cmake -S . -B "$(WINDOWS_BUILD_DIR)" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DFERROLUME_WINDOWS_DEPS="$(abspath $(WINDOWS_DEPS_DIR))/prefix"
	cmake --build "$(WINDOWS_BUILD_DIR)" --target Ferrolume_VST3 --parallel $(WINDOWS_JOBS)
	@echo "Built $(WINDOWS_BUILD_DIR)/Ferrolume_artefacts/Release/VST3/Ferrolume.vst3"

test-windows: windows
	cmake --build "$(WINDOWS_BUILD_DIR)" --target ferrolume_wine_host --parallel $(WINDOWS_JOBS)
	tools/windows/run-wine-host.sh "$(WINDOWS_BUILD_DIR)"

# Sanitizers and fuzzing, built with clang into their own folders: `make check-sanitize` runs the
# whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the thread stress
# test under ThreadSanitizer; `make fuzz` runs each fuzz target for FUZZ_SECONDS from its corpus,
# built in the same folder as the first of those.
SANITIZE_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= $(SANITIZE_DIR)
FUZZ_SECONDS ?= 60
# The clang each Debian release ships: 14 on Debian 12, 19 on Debian 13.
CLANG_VERSION ?= $(shell tools/clang-version.sh)
CLANG_PACKAGES = clang-$(CLANG_VERSION) libclang-rt-$(CLANG_VERSION)-dev llvm-$(CLANG_VERSION)
export CLANG_VERSION

.PHONY: check-sanitize fuzz

check-sanitize:
	@tools/install-deps.sh $(CLANG_PACKAGES)
	tests/reliability/run-sanitizers.sh "$(SANITIZE_DIR)" "$(TSAN_DIR)" "$(JOBS)"

fuzz:
	@tools/install-deps.sh $(CLANG_PACKAGES)
	tests/fuzz/run-fuzzers.sh "$(FUZZ_DIR)" "$(FUZZ_SECONDS)" "$(JOBS)"

# Releases. `make dist` puts into dist/, each named with the version (written once, in
# CMakeLists.txt): the Windows installer and a zip of the Windows bundle with the presets, a Debian
# package for Debian 12 and one for Debian 13, each built on its own release (this machine's
# natively, the other's in a system of that release, as `make test-debian13` builds it), and
# SHA256SUMS. `make deb` makes only this release's package. `make check-dist` makes them and checks
# them where they land: the system's apt sources as they were before (the build fetches Debian's
# source packages with an apt configuration of its own, tools/dist/fetch-debian-source.sh), the
# installer under Wine in a fresh prefix, each package installed, used and removed in a fresh
# system of its release (needs root).
VERSION := $(shell sed -n 's/^project.Ferrolume VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST_DIR ?= dist
DIST_PACKAGES = nsis lintian desktop-file-utils
DEBIAN_RELEASE := $(shell . /etc/os-release 2> /dev/null && echo $$VERSION_ID)
DEB = $(DIST_DIR)/ferrolume_$(VERSION)~deb$(DEBIAN_RELEASE)_amd64.deb

# The other Debian release, and where its system and build live: the systems are kept under
# SYSTEMS_DIR between runs (tools/debian-system/), the build in the project folder.
OTHER_RELEASE := $(if $(filter 13,$(DEBIAN_RELEASE)),12,13)
SUITE_12 = bookworm
SUITE_13 = trixie
SYSTEMS_DIR ?= $(HOME)/.cache/ferrolume/systems
OTHER_BUILD_DIR ?= build-debian$(OTHER_RELEASE)
OTHER_DEB = $(DIST_DIR)/ferrolume_$(VERSION)~deb$(OTHER_RELEASE)_amd64.deb

.PHONY: deb dist check-dist test-debian12 test-debian13 debian-systems

deb: build-run
	tools/dist/make-deb.sh "$(BUILD_DIR)" "$(VERSION)" "$(DEB)"

# The other release: its system, `make run`, `make test` and `make deb` in it, and (with the step
# "check", left out by DEBIAN_STEPS=build) its package in a fresh system of it.
DEBIAN_STEPS ?= build check

test-debian12 test-debian13: test-debian%:
	tools/debian-system/test-release.sh "$(SUITE_$*)" "$(SYSTEMS_DIR)" build-debian$* "$(DIST_DIR)" $(DEBIAN_STEPS)

# The systems alone, ready for the targets above and for check-dist: both releases, and the other
# one's copy to build in with the packages the build needs. Waits mostly on the network and the
# disk, so CI makes them while it builds.
debian-systems:
	tools/debian-system/test-release.sh "$(SUITE_$(DEBIAN_RELEASE))" "$(SYSTEMS_DIR)" "$(BUILD_DIR)" "$(DIST_DIR)" system
	tools/debian-system/test-release.sh "$(SUITE_$(OTHER_RELEASE))" "$(SYSTEMS_DIR)" "$(OTHER_BUILD_DIR)" "$(DIST_DIR)" prepare

dist: build-run windows deb
	@tools/install-deps.sh $(DIST_PACKAGES)
	tools/debian-system/test-release.sh "$(SUITE_$(OTHER_RELEASE))" "$(SYSTEMS_DIR)" "$(OTHER_BUILD_DIR)" "$(DIST_DIR)" deb
	tools/dist/make-dist.sh "$(BUILD_DIR)" "$(WINDOWS_BUILD_DIR)" "$(VERSION)" "$(DIST_DIR)" "$(DEB)" "$(OTHER_DEB)"

check-dist:
	@tools/dist/apt-sources.sh save "$(BUILD_DIR)/apt-sources-before-dist.txt"
	@$(MAKE) --no-print-directory dist
	tools/dist/apt-sources.sh compare "$(BUILD_DIR)/apt-sources-before-dist.txt"
	cmake --build "$(WINDOWS_BUILD_DIR)" --target ferrolume_wine_host --parallel $(WINDOWS_JOBS)
	cd "$(DIST_DIR)" && sha256sum -c SHA256SUMS
	tools/debian-system/test-release.sh "$(SUITE_$(DEBIAN_RELEASE))" "$(SYSTEMS_DIR)" "$(BUILD_DIR)" "$(DIST_DIR)" check
	tools/debian-system/test-release.sh "$(SUITE_$(OTHER_RELEASE))" "$(SYSTEMS_DIR)" "$(OTHER_BUILD_DIR)" "$(DIST_DIR)" check
	tools/dist/check-windows-installer.sh "$(DIST_DIR)/Ferrolume-$(VERSION)-windows-x64-setup.exe" \
		"$(WINDOWS_BUILD_DIR)" "$(BUILD_DIR)/presets/vst3" "$(VERSION)"
