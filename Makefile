# make test  - install what is missing, build (Debug, ASan+UBSan) and run every suite
# make bench - build optimised, run the benchmarks and print the headline figures beside their goals
# make run   - build optimised and start Lanternmoss (its own build folder, build-release)
# make install - build optimised and install for this user into PREFIX (default ~/.local): the
#              program, its desktop entry (lanternmoss: links), icon and licences; the browser's
#              native-messaging host too when CHROME_EXTENSION_IDS is set
# make uninstall - remove what make install wrote into PREFIX; the user's data stays
# make screenshots - draw the interface's windows and states into build/screenshots/
# make fuzz  - build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make check-sources - build the program and its libraries one source at a time (build-single/),
#              and compile each of their headers alone, which proves that each source and header
#              includes what it uses; CI runs it beside make test
# make install-browser-host - install the native-messaging host for Chromium and Google Chrome
#              (CHROME_EXTENSION_IDS names the extension)
BUILD ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
SINGLE_BUILD ?= build-single
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local
# The optimised programs of make run and the installs.
CONFIGURE_RELEASE = cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLM_TESTS=OFF -DLM_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_UNITY_BUILD_BATCH_SIZE=$(UNITY_BATCH)

.PHONY: run install uninstall screenshots test bench fuzz check-sources install-browser-host bootstrap configure build clean

run: bootstrap
	$(CONFIGURE_RELEASE)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target lanternmoss
	$(RELEASE_BUILD)/lanternmoss

install: bootstrap
	$(CONFIGURE_RELEASE)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target lanternmoss lanternmoss-browser-host
	scripts/install --build $(RELEASE_BUILD) --prefix "$(PREFIX)"

uninstall:
	scripts/install --uninstall --prefix "$(PREFIX)"

screenshots: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target lanternmoss-screenshots
	@rm -rf $(BUILD)/screenshots
	$(BUILD)/lanternmoss-screenshots $(BUILD)/screenshots

bootstrap:
	@scripts/bootstrap

# Line tables only (-g1): sanitizer reports still name file and line, and the test build
# compiles about a sixth faster than with full debug information.
# Unity builds: each target's sources are compiled UNITY_BATCH at a time as one file, so the
# headers they share (the standard library, Qt, the coordinator's) are parsed once per batch.
# It pays on a fresh build; UNITY=OFF suits editing a few files over and over.
UNITY ?= ON
UNITY_BATCH ?= 8
$(BUILD)/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLM_SANITIZE=ON -DLM_WERROR=AUTO \
	  -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_UNITY_BUILD_BATCH_SIZE=$(UNITY_BATCH)

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A failing test's own words come again at the end, where a CI log's tail shows them.
test: build
	cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/leaks.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS) || { status=$$?; $(CURDIR)/scripts/test-failures Testing/Temporary/LastTest.log; exit $$status; }

bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLM_TESTS=OFF -DLM_WERROR=AUTO \
	  -DCMAKE_UNITY_BUILD=$(UNITY) -DCMAKE_UNITY_BUILD_BATCH_SIZE=$(UNITY_BATCH)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@rm -rf $(BENCH_BUILD)/results && mkdir -p $(BENCH_BUILD)/results
	@set -e; for b in $(BENCH_BUILD)/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; \
	  "$$b" --benchmark_out=$(BENCH_BUILD)/results/$${b##*/}.json --benchmark_out_format=json $(BENCH_ARGS); done
	@$(BENCH_BUILD)/lm_bench_summary $(BENCH_BUILD)/results/*.json

# A unity batch hides a header that one of its sources forgets, as long as another source of the
# batch includes it first, and a header hides what it forgets as long as its includers include
# that first: this build compiles every source of the program and its libraries on its own, and
# every header of theirs as the one line of a source (without the tests, the sanitizers or debug
# information, which it does not need).
check-sources: bootstrap
	cmake -S . -B $(SINGLE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DLM_WERROR=AUTO \
	  -DCMAKE_UNITY_BUILD=OFF -DLM_TESTS=OFF -DLM_BENCH=OFF -DLM_CHECK_HEADERS=ON
	cmake --build $(SINGLE_BUILD) -j $(JOBS)

# Each fuzzer starts from its seed corpus in tests/fuzz/corpus/ and keeps what it finds in
# $(FUZZ_BUILD)/corpus/, so the seeds in the repository stay as they are.
fuzz: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLM_FUZZ=ON -DLM_SANITIZE=ON -DLM_TESTS=OFF -DLM_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lm_fuzzers
	@set -e; for f in $(FUZZ_BUILD)/fuzz_*; do [ -x "$$f" ] || continue; name=$${f##*/fuzz_}; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name $(FUZZ_BUILD)/findings; echo "== $$name for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- \
	    $(FUZZ_BUILD)/corpus/$$name tests/fuzz/corpus/$$name; done

install-browser-host: bootstrap
	$(CONFIGURE_RELEASE)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target lanternmoss-browser-host
	safari-extension/install-browser-host --program $(RELEASE_BUILD)/lanternmoss-browser-host

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(SINGLE_BUILD)
