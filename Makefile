# make test  - install what is missing, build (Debug, ASan+UBSan) and run every suite
# make bench - build optimised, run the benchmarks and print the headline figures beside their goals
# make run   - says that there is no application window yet (until the application shell lands)
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: run test bench bootstrap configure build clean

run:
	@echo "Lanternmoss has no application window yet: only the core libraries and their tests exist (make test, make bench)."

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLM_SANITIZE=ON -DLM_WERROR=ON

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLM_TESTS=OFF -DLM_WERROR=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@rm -rf $(BENCH_BUILD)/results && mkdir -p $(BENCH_BUILD)/results
	@set -e; for b in $(BENCH_BUILD)/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; \
	  "$$b" --benchmark_out=$(BENCH_BUILD)/results/$${b##*/}.json --benchmark_out_format=json $(BENCH_ARGS); done
	@$(BENCH_BUILD)/lm_bench_summary $(BENCH_BUILD)/results/*.json

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
