The start unit's drive is not ready: the restore fails with its report, and
NO to "Do you want to continue" ends the program with status 2.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh rivuzaz-disk fault disk.img not-ready
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



1


n
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SETUP 306x4     
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Do you want to continue (Y/N) [NO]: \
@stderr
\aDrive not ready error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	000h	000h	000h	0a0h	000h
\aDrive restore failed
@status 2
