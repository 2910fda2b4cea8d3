A fresh, unformatted disk with four bad sectors of different kinds taken
through the whole preparation: DISPLAY, CLEARAST, FORMAT ALL, RDCHK ALL,
WRTCHK of unit 1, INIT ALL with a name typed and one defaulted, DISPLAY,
EXIT. The volumes are then checked with mtools and fsck.fat on the raw
image, the bad sectors' IDs are flagged, and a later session reads the
table back and checks in silence.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh rivuzaz-disk defect disk.img 3 2 5 uncorrectable
@sh rivuzaz-disk defect disk.img 20 0 3 correctable
@sh rivuzaz-disk defect disk.img 25 1 8 no-id
@sh rivuzaz-disk defect disk.img 30 3 16 no-dam
@args --disk0 disk.img
@stdin



2


DISPLAY
CLEARAST
FORMAT ALL
YES
RDCHK ALL
WRTCHK 1
YES
INIT ALL
YES
first vol

DISPLAY
EXIT
@# Unit 0 starts at block 17 (offset 8704) with 1020 blocks, unit 1 at block 1037 (offset 530944) with 1683.
@check mdir -i disk.img@@8704 :: > mdir0.txt && grep -qx ' Volume in drive : is first vol  ' mdir0.txt && grep -q ' 517 632 bytes free' mdir0.txt
@check mdir -i disk.img@@530944 :: > mdir1.txt && grep -qx ' Volume in drive : is NO_NAME    ' mdir1.txt && grep -q ' 854 016 bytes free' mdir1.txt
@check seq 1 20000 > in.txt && mcopy -i disk.img@@8704 in.txt ::/IN.TXT && mcopy -n -i disk.img@@8704 ::/IN.TXT out0.txt && cmp in.txt out0.txt
@check seq 1 20000 > in.txt && mcopy -i disk.img@@530944 in.txt ::/IN.TXT && mcopy -n -i disk.img@@530944 ::/IN.TXT out1.txt && cmp in.txt out1.txt
@check dd if=disk.img of=u0.img bs=512 skip=17 count=1020 status=none && { fsck.fat -n u0.img > fsck0.txt; [ $? -le 1 ]; } && ! grep -v -e '^fsck.fat ' -e "^Volume label 'first vol' stored in root directory and label '' stored in boot sector and different.$" -e '^  Auto-copying volume label from root directory to boot sector.$' -e '^Leaving filesystem unchanged.$' -e '^u0.img: 2 files, ' -e '^$' fsck0.txt
@check dd if=disk.img of=u1.img bs=512 skip=1037 count=1683 status=none && { fsck.fat -n u1.img > fsck1.txt; [ $? -le 1 ]; } && ! grep -v -e '^fsck.fat ' -e "^Volume label 'NO_NAME' stored in root directory and label '' stored in boot sector and different.$" -e '^  Auto-copying volume label from root directory to boot sector.$' -e '^Leaving filesystem unchanged.$' -e '^u1.img: 2 files, ' -e '^$' fsck1.txt
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 3 head 2: interleave 7, bad-block IDs: 5' show.txt && grep -qx '  cylinder 20 head 0: interleave 7, bad-block IDs: 3' show.txt && grep -qx '  cylinder 25 head 1: interleave 7, bad-block IDs: 8' show.txt && grep -qx '  cylinder 30 head 3: interleave 7, bad-block IDs: 16' show.txt && grep -qx '  4 entries' show.txt
@check printf '\n\n\n2\n\n\nRDCHK ALL\nEXIT\n' | rivuzaz --disk0 disk.img > again.out 2> again.err && [ ! -s again.err ] && ! grep -q 'Bad sector' again.out && grep -q 'Checking logical drive 1' again.out
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		40
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	20
	Landing zone cylinder:		39
	Tracks reserved for alternate sectors:	1

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			1020
	Free bytes:			517632
    Logical drive 1
	Starting cylinder:		15
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	5 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			1683
	Free bytes:			854016

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

AST is not valid

Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Formatting logical drive 1...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39
Cmd: 
Checking logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3
Bad sector at Cyl 3, Head 2, Sector 5: appended to AST
\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Checking logical drive 1...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20
Bad sector at Cyl 20, Head 0, Sector 3: appended to AST
\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25
Bad sector at Cyl 25, Head 1, Sector 8: appended to AST
\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30
Bad sector at Cyl 30, Head 3, Sector 16: appended to AST
\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39
Cmd: Are you sure (YES/NO) [NO]: 
Checking logical drive 1...
\rChecking pattern # 1
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rChecking pattern # 2
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rChecking pattern # 3
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rChecking pattern # 4
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29\rCyl:  30\rCyl:  31\rCyl:  32\rCyl:  33\rCyl:  34\rCyl:  35\rCyl:  36\rCyl:  37\rCyl:  38\rCyl:  39
Cmd: Are you sure (YES/NO) [NO]: Volume name for logical unit 0  [NO_NAME]: Volume name for logical unit 1  [NO_NAME]: 
Cmd: ** Drive parameters **
	Name:				TWO UNIT 40x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		40
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	20
	Landing zone cylinder:		39
	Tracks reserved for alternate sectors:	1

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			1020
	Free bytes:			517632
    Logical drive 1
	Starting cylinder:		15
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	5 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			1683
	Free bytes:			854016

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	3	2	5
2	20	0	3
3	25	1	8
4	30	3	16

Cmd: Marking sectors found in AST
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	011h	005h	003h	000h	0a2h	051h
\aCorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	011h	003h	014h	000h	0a0h	054h
\aRecord not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	010h	011h	008h	019h	000h	0a1h	051h
\aData Address Mark not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	001h	011h	010h	01eh	000h	0a3h	051h
@status 0
