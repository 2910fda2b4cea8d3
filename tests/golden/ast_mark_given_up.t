A saved entry holds its data in alternate block 1. BADSECTOR lists a
sector in front of it, on a track where another sector cannot be read, so
the track cannot be marked. EXIT writes the record first (the saved
entry's data moves to block 2 with it), then marking fails on that track;
NO gives up only its flags: the table stays written, and the record and
the alternates agree.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nBADSECTOR 20 1 3\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh printf 'ALT1DATA%.0s' $(seq 64) > alt.bin && dd if=alt.bin of=disk.img bs=512 seek=1 conv=notrunc status=none
@sh rivuzaz-disk defect disk.img 5 0 7 uncorrectable
@args --disk0 disk.img
@stdin



2


BADSECTOR 5 0 2
EXIT
NO
@check rivuzaz-disk show disk.img > show.txt && grep -qx '    1: cylinder 5 head 0 sector 2, alternate block 1' show.txt && grep -qx '    2: cylinder 20 head 1 sector 3, alternate block 2' show.txt
@check dd if=disk.img bs=512 skip=2 count=1 status=none | cmp - alt.bin
@check grep -qx '  cylinder 20 head 1: interleave 7, bad-block IDs: 3' show.txt && ! grep -q 'cylinder 5 head 0: .*bad-block' show.txt
@check test ! -e disk.img.keep
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Bad sector at Cyl 5, Head 0, Sector 2: appended to AST

Cmd: Marking sectors found in AST
\aCan't mark bad blocks. Try again (YES/NO) [NO]: \
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	007h	005h	000h	0a0h	051h
@status 0
